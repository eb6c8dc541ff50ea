/*
 * The page side of the Tessera bridge. It is evaluated in every page once the page has
 * loaded, and gives the page the uex plug-in objects.
 *
 * A call such as uexWindow.open('w', 0, 'a.html') becomes the command URL
 * uex://uexWindow.open?w&0&a.html (each argument percent-encoded as UTF-8) and is
 * appended to uex.queue.commands. The native side takes commands on two roads:
 *
 *  - the direct road: the page navigates a hidden frame to the head command; the native
 *    side runs that command, refuses the navigation and drops the head of the queue
 *    with "uex.queue.commands.shift();";
 *  - the drain: on any other navigation request it reads uex.queue.commands.length and
 *    takes that many commands with "uex.queue.commands.shift()[0];".
 *
 * WebKit merges navigations requested in one script task, so the page keeps at most one
 * command navigation in flight: the next one is requested when the native side drops
 * the head, which it does from a task of its own. While a navigation is in flight the
 * queue reports no drainable commands: that navigation's command is still on its way to
 * the direct road, and taking it by the drain as well would run it twice or out of
 * order. The in-flight navigation then carries the rest of the queue, one after another.
 */
(function () {
    'use strict';
    if (window.uex && window.uex.queue && window.uex.queue.commands) {
        return;
    }

    var items = [];
    var inFlight = null;
    var frame = null;

    function navigationTarget() {
        if (!frame || !frame.isConnected) {
            frame = document.createElement('iframe');
            frame.style.display = 'none';
            frame.setAttribute('aria-hidden', 'true');
            (document.body || document.documentElement).appendChild(frame);
        }
        return frame;
    }

    function inFlightAlive() {
        return inFlight !== null && frame !== null && frame.isConnected;
    }

    function requestNext() {
        if (inFlightAlive() || items.length === 0) {
            return;
        }
        inFlight = items[0];
        navigationTarget().src = inFlight[0];
    }

    var commands = {
        get length() {
            return inFlightAlive() ? 0 : items.length;
        },
        push: function (command) {
            items.push(command);
            requestNext();
            return items.length;
        },
        shift: function () {
            var command = items.shift();
            if (command === inFlight) {
                inFlight = null;
            }
            requestNext();
            return command;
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
        commands.push([url]);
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
    window.uex.queue = { commands: commands };

    define('uexAudio', ['open', 'play', 'pause', 'replay', 'stop', 'volumeUp', 'volumeDown', 'openPlayer', 'record', 'openSoundPool', 'playFromSoundPool', 'stopFromSoundPool']);
    define('uexCall', ['dial', 'call']);
    define('uexDevice', ['getInfo', 'vibrate', 'vibrateWithPattern', 'cancelVibrate']);
    define('uexEmail', ['open']);
    define('uexContact', ['open', 'addItem', 'deleteItem', 'modifyItem', 'searchItem']);
    define('uexFileMgr', ['createFile', 'createDir', 'openFile', 'openDir', 'deleteFileByPath', 'deleteFileByID', 'getFileTypeByPath', 'isFileExistByPath', 'isFileExistByID', 'getFileTypeByID', 'explorer', 'seekFile', 'seekBeginOfFile', 'seekEndOfFile', 'writeFile', 'readFile', 'getFileSize', 'getFilePath', 'closeFile', 'getReaderOffset', 'readPercent', 'readNext', 'readPre', 'getFileRealPath']);
    define('uexSensor', ['open', 'close']);
    define('uexSocketMgr', ['createUDPSocket', 'createTCPSocket', 'closeSocket', 'sendTimeOut', 'setInetAddressAndPort', 'sendData']);
    define('uexVideo', ['open', 'record']);
    define('uexCamera', ['open']);
    define('uexSMS', ['open', 'send']);
    define('uexLocation', ['openLocation', 'getAddress']);
    define('uexJabber', ['login', 'sendData', 'sendFile', 'receiveFile', 'refuseAcceptFile', 'close']);
    define('uexUploaderMgr', ['createUploader', 'closeUploader', 'uploadFile']);
    define('uexTessera', ['getId', 'getVersion', 'getPlatform', 'exit', 'cleanCache', 'getWidgetNumber', 'getWidgetInfo', 'getCurrentWidgetInfo', 'getMainWidgetId']);
    define('uexWindow', ['forward', 'back', 'alert', 'confirm', 'prompt', 'actionSheet', 'open', 'close', 'openSlibing', 'closeSlibing', 'showSlibing', 'evaluateScript', 'windowForward', 'windowBack', 'loadObfuscationData', 'toast', 'closeToast', 'getState', 'openPopover', 'closePopover', 'setPopoverFrame', 'evaluatePopoverScript', 'setBounce', 'notifyBounceEvent', 'showBounceView', 'hiddenBounceView', 'resetBounceView', 'getUrlQuery']);
    define('uexWidget', ['startWidget', 'finishWidget', 'removeWidget', 'setMySpaceInfo', 'getOpenerInfo', 'loadApp', 'checkUpdate', 'getPushInfo']);
    define('uexScanner', ['open']);
    define('uexXmlHttpMgr', ['open', 'setPostData', 'send', 'close']);
    define('uexZip', ['zip', 'unzip']);
    define('uexPay', ['pay']);
    define('uexDownloaderMgr', ['createDownloader', 'closeDownloader', 'download']);
    define('uexLog', ['sendLog']);
    define('uexControl', ['openDatePicker', 'openTimePicker']);
    define('uexImageBrowser', ['pick', 'open']);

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
