#pragma once

namespace tessera {

// The statements the native side of the bridge sends to the bridge script's command
// queue, uex.queue.commands. Each entry of the queue is a one-element array holding a
// command URL.

// The number of queued commands; read once at the start of a drain.
inline constexpr const char* kQueueLength = "uex.queue.commands.length;";
// Takes the head entry and answers its command URL.
inline constexpr const char* kQueueTakeHead = "uex.queue.commands.shift()[0];";
// Drops the head entry: the command a navigation just brought is run on the direct road.
inline constexpr const char* kQueueDropHead = "uex.queue.commands.shift();";

}  // namespace tessera
