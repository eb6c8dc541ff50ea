/*
 * The page side of the Tessera bridge. It runs at the document start of every page of the
 * application, before the page's own scripts (a page whose address is not known as the
 * application's at that moment gets it once it has loaded), and gives the page the uex
 * plug-in objects and the promise uex.ready.
 *
 * A call such as uexWindow.open('w', 0, 'a.html') becomes the command URL
 * uex://uexWindow.open?w&0&a.html (each argument percent-encoded as UTF-8) and is handed
 * at once to the native side on the message road: the script message handler
 * window.webkit.messageHandlers.tesseraBridge, as [pageToken, url]. A message is not a
 * navigation: the page's Content-Security-Policy does not apply to it, no frame is
 * needed, and a command issued just before the page navigates away (or from pagehide or
 * beforeunload) reaches the native side before the next page starts. The page token
 * (window.__uexPageToken, set by the native side just before this script) names this
 * page load: commands of a page that has gone are not run against its successor.
 *
 * The command queue uex.queue.commands stays for pages that queue command URLs by hand
 * (one-element arrays holding the URL). Such commands are run when the page navigates to
 * the command URL at the head of the queue (the native side refuses that navigation and
 * has uex.queue.runHead drop the head and hand it over), or when any other navigation
 * drains the queue (uex.queue.drain). To keep
 * the page's order, a command issued through the plug-in objects first hands over every
 * command still queued by hand.
 */
(function () {
    'use strict';
    if (window.uex && window.uex.queue && typeof window.uex.queue.drain === 'function') {
        return;
    }

    var token = typeof window.__uexPageToken === 'string' ? window.__uexPageToken : '';
    var handlers = window.webkit && window.webkit.messageHandlers;
    var handler = handlers && handlers.tesseraBridge ? handlers.tesseraBridge : null;
    // Commands a page queued by hand before the bridge arrived stay queued.
    var early = window.uex && window.uex.queue && window.uex.queue.commands;
    var queue = { commands: Array.isArray(early) ? early : [] };

    function post(urls) {
        handler.postMessage([token].concat(urls));
    }

    // Hands every command queued by hand to the native side, in queue order. Entries that
    // are not one-element arrays holding a text are handed over empty, and dropped there.
    function drain() {
        var commands = queue.commands;
        if (!handler || !commands || typeof commands.shift !== 'function' || !(commands.length > 0)) {
            return;
        }
        var urls = [];
        while (commands.length > 0) {
            var entry = commands.shift();
            urls.push(entry && typeof entry[0] === 'string' ? entry[0] : '');
        }
        post(urls);
    }
    queue.drain = drain;

    // The direct road: the page navigated to a command URL; it runs when it is the head
    // of the queue (the page queued it before asking), and is dropped from there.
    queue.runHead = function (url) {
        var commands = queue.commands;
        if (!handler || !commands || typeof commands.shift !== 'function' || !(commands.length > 0)) {
            return;
        }
        var head = commands[0];
        if (head && head[0] === url) {
            commands.shift();
            post([url]);
        }
    };

    function argumentText(value) {
        if (value === undefined || value === null) {
            return '';
        }
        return encodeURIComponent(String(value));
    }

    function send(object, method, args) {
        var url = 'uex://' + object + '.' + method;
        if (args.length > 0) {
            var parts = [];
            for (var i = 0; i < args.length; i++) {
                parts.push(argumentText(args[i]));
            }
            url += '?' + parts.join('&');
        }
        if (!handler) {
            // Without the message road the command waits in the queue for a navigation.
            queue.commands.push([url]);
            return;
        }
        drain();
        post([url]);
    }

    function define(object, methods) {
        var target = window[object] || {};
        methods.forEach(function (method) {
            target[method] = function () {
                send(object, method, Array.prototype.slice.call(arguments));
            };
        });
        window[object] = target;
    }

    window.uex = window.uex || {};
    window.uex.queue = queue;
    // Settles once the plug-in objects are defined: at the page's document start, or for a
    // page that got the bridge late, once it has loaded. Every bridged page has it.
    window.uex.ready = Promise.resolve(window.uex);

    // The plug-in objects and their methods, written here by the build from the catalog.
    // @PLUGIN_OBJECTS@

    if (typeof window.uexWindow.didShowKeyboard === 'undefined') {
        window.uexWindow.didShowKeyboard = 0;
    }
    if (typeof window.uexOnload !== 'function') {
        window.uexOnload = function (type) {};
    }
    if (typeof window.uexOnshow !== 'function') {
        window.uexOnshow = function (type) {};
    }
})();
