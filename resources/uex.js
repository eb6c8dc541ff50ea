/*
 * The page side of the Tessera bridge. It runs at the document start of every page of the
 * application, before the page's own scripts (a page whose address is not known as the
 * application's at that moment gets it once it has loaded), and gives the page the uex
 * plug-in objects and the promise uex.ready.
 *
 * A call such as uexWindow.open('w', 0, 'a.html') is handed to the native side on the
 * message road, the script message handler window.webkit.messageHandlers.tesseraBridge,
 * as the page token and ['uexWindow', 'open', 'w', '0', 'a.html'] framed in one text (see
 * frame below): each argument as the text its command URL uex://uexWindow.open?w&0&a.html
 * would decode to (a missing value is '', any other its String form), without
 * percent-encoding a byte of it. Commands issued in a
 * burst go together in one message (see post below). A message is not a
 * navigation: the page's Content-Security-Policy does not apply to it, no frame is
 * needed, and a command issued just before the page navigates away (or from pagehide or
 * beforeunload) reaches the native side before the next page starts. The page token
 * (window.__uexPageToken, set by the native side just before this script) names this
 * page load: commands of a page that has gone are not run against its successor.
 *
 * The command queue uex.queue.commands stays for pages that queue command URLs by hand
 * (one-element arrays holding the URL); those are handed over as URL texts. Such commands are run when the page navigates to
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

    // A command is posted at once, unless one was posted in the same millisecond: then the
    // commands that follow in the same task go together in one message, posted once the
    // task's script is done (a microtask), in the order issued. So a burst of commands
    // costs two messages and two answers, and a command issued alone, or after a long
    // computation, reaches the native side at once. The page's own modal dialogs (alert,
    // confirm, prompt) post what is waiting before they block. The queue roads post at
    // once, after what is waiting, so the order holds across the roads.
    var soon = typeof window.queueMicrotask === 'function'
        ? window.queueMicrotask.bind(window)
        : function (task) { Promise.resolve().then(task); };
    var pending = [];
    var lastPosted = -1;

    // A message is one text: the engine carries a text far more cheaply than nested
    // lists. Each text is its length and ":" (or "*" for the last, which runs to the end),
    // then the text; the token first, then "u" and a command URL or "c", the number of
    // the command's texts, ":" and its texts. A message with a long text (a file's
    // content) goes as the list [token, command, ...] instead: copying megabytes into the
    // frame costs more than the lists do. Null: the message goes as the list.
    var LONGEST_FRAMED = 16384;
    function frame(entries) {
        var parts = [entries.length === 0 ? '*' + token : token.length + ':' + token];
        for (var i = 0; i < entries.length; i++) {
            var entry = entries[i], last = i === entries.length - 1;
            if (typeof entry === 'string') {
                // A URL queued by hand may hold a lone surrogate, whose UTF-8 form on the
                // native side has no length the page can count.
                if (entry.length > LONGEST_FRAMED || typeof entry.isWellFormed !== 'function' ||
                    !entry.isWellFormed()) {
                    return null;
                }
                parts.push(last ? 'u*' + entry : 'u' + entry.length + ':' + entry);
                continue;
            }
            parts.push('c' + entry.length + ':');
            for (var j = 0; j < entry.length; j++) {
                var text = entry[j];
                if (text.length > LONGEST_FRAMED) {
                    return null;
                }
                parts.push(last && j === entry.length - 1 ? '*' + text : text.length + ':' + text);
            }
        }
        return parts.join('');
    }

    function postPending() {
        if (pending.length > 0) {
            var entries = pending;
            pending = [];
            lastPosted = Date.now();
            var framed = frame(entries);
            handler.postMessage(framed !== null ? framed : [token].concat(entries));
        }
    }

    // Adds command URLs and commands (lists of texts) to the message; now: posts it.
    function post(entries, now) {
        if (pending.length === 0 && !now) {
            if (Date.now() !== lastPosted) {
                now = true;
            } else {
                soon(postPending);
            }
        }
        for (var i = 0; i < entries.length; i++) {
            pending.push(entries[i]);
        }
        if (now) {
            postPending();
        }
    }

    ['alert', 'confirm', 'prompt'].forEach(function (name) {
        var dialog = window[name];
        if (handler && typeof dialog === 'function') {
            window[name] = function () {
                postPending();
                return dialog.apply(window, arguments);
            };
        }
    });

    // Takes every command queued by hand, in queue order. Entries that are not one-element
    // arrays holding a text are handed over empty, and dropped on the native side.
    function takeQueued() {
        var commands = queue.commands;
        var urls = [];
        if (!commands || typeof commands.shift !== 'function') {
            return urls;
        }
        while (commands.length > 0) {
            var entry = commands.shift();
            urls.push(entry && typeof entry[0] === 'string' ? entry[0] : '');
        }
        return urls;
    }

    // Hands every command queued by hand to the native side, in queue order.
    function drain() {
        if (!handler) {
            return;
        }
        var urls = takeQueued();
        if (urls.length > 0 || pending.length > 0) {
            post(urls, true);
        }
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
            post([url], true);
        }
    };

    // The text an argument is sent as: what its percent-encoded form in a command URL
    // decodes to. A text with a lone surrogate has no UTF-8 form; the call throws a
    // URIError for it, as encoding it always did.
    function argumentText(value) {
        if (value === undefined || value === null) {
            return '';
        }
        var text = String(value);
        if (typeof text.isWellFormed === 'function' ? !text.isWellFormed() : false) {
            throw new URIError('URI error');
        }
        return text;
    }

    function send(object, method, args) {
        var entry = [object, method];
        for (var i = 0; i < args.length; i++) {
            entry.push(argumentText(args[i]));
        }
        if (!handler) {
            // Without the message road the command waits in the queue for a navigation.
            var url = 'uex://' + object + '.' + method;
            if (entry.length > 2) {
                url += '?' + entry.slice(2).map(encodeURIComponent).join('&');
            }
            queue.commands.push([url]);
            return;
        }
        // What the page queued by hand before goes first.
        var entries = takeQueued();
        entries.push(entry);
        post(entries, false);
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
