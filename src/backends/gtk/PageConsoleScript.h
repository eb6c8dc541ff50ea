#pragma once

namespace tessera::gtk {

// The script message handler the page console script posts to.
inline constexpr const char* kConsoleMessageHandler = "tesseraConsole";

// Runs in every frame before the page's own scripts, in the page's world: every console
// call and every uncaught error or unhandled rejection is posted as [level, text, source,
// line] (the level one of log, info, warn, error, debug, uncaught), the page's console
// itself still working as before. The text is the arguments joined by spaces, objects as
// JSON; the source and line are the caller's (for errors, where it was thrown).
inline constexpr const char* kPageConsoleScript = R"JS((function () {
    var handler = window.webkit && window.webkit.messageHandlers &&
                  window.webkit.messageHandlers.tesseraConsole;
    if (!handler) { return; }
    var post = function (level, text, source, line) {
        try { handler.postMessage([level, String(text), String(source || ''), String(line || 0)]); }
        catch (e) { }
    };
    var show = function (value) {
        if (typeof value === 'string') { return value; }
        if (value instanceof Error) { return value.name + ': ' + value.message; }
        try {
            var text = JSON.stringify(value);
            return text === undefined ? String(value) : text;
        } catch (e) { return String(value); }
    };
    var caller = function () {
        var stack = (new Error()).stack || '';
        var frames = stack.split('\n');
        // 0: caller itself, 1: the console wrapper, 2: the page's call.
        var frame = frames[2] || '';
        var match = /@?(\S+):(\d+):\d+$/.exec(frame);
        return match ? [match[1], match[2]] : ['', 0];
    };
    ['log', 'info', 'warn', 'error', 'debug'].forEach(function (level) {
        var original = console[level];
        console[level] = function () {
            var where = caller();
            post(level, Array.prototype.map.call(arguments, show).join(' '), where[0], where[1]);
            return original.apply(console, arguments);
        };
    });
    window.addEventListener('error', function (event) {
        var message = event.error ? show(event.error) : event.message;
        post('uncaught', message, event.filename, event.lineno);
    });
    window.addEventListener('unhandledrejection', function (event) {
        post('uncaught', 'unhandled rejection: ' + show(event.reason), '', 0);
    });
})();)JS";

}  // namespace tessera::gtk
