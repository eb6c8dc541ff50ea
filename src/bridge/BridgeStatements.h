#pragma once

#include <string>

#include "util/TextCoding.h"

namespace tessera {

// The statements the native side of the bridge sends to the bridge script's command
// queue, uex.queue.commands. Each entry of the queue is a one-element array holding a
// command URL.

// Drops the head entry (what a page that keeps its own queue expects of the direct road).
inline constexpr const char* kQueueDropHead = "uex.queue.commands.shift();";
// The direct road: a navigation to a command URL runs that command when it is the head of
// the page's own queue. The page drops the head and hands it over on the message road,
// with its page token, so a frame of another origin inside the page, which has no queue
// of the page's, cannot run a command by navigating to it.
inline std::string queueRunHeadStatement(const std::string& url) {
    return "if(window.uex&&uex.queue&&typeof uex.queue.runHead==='function'){uex.queue.runHead('" +
           escapeScriptString(url) + "');}";
}
// Has the page hand every queued entry over on the message road, in queue order. Sent
// without waiting: a navigation decision never waits for the page. Harmless in a page
// without the bridge script.
inline constexpr const char* kQueueDrain =
    "if(window.uex&&uex.queue&&typeof uex.queue.drain==='function'){uex.queue.drain();}";

}  // namespace tessera
