#pragma once

#include <glib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <utility>

namespace tessera::testing {

// Runs the default main context until the condition holds or the time limit has passed,
// and returns whether the condition holds: a test that waits for events (network, pages,
// frames drawn) fails instead of hanging. The one way tests wait on the real main loop.
inline bool runLoopUntil(const std::function<bool()>& condition,
                         std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    bool expired = false;
    GSource* reaper = g_timeout_source_new(static_cast<guint>(limit.count()));
    g_source_set_callback(
        reaper,
        [](gpointer data) -> gboolean {
            *static_cast<bool*>(data) = true;
            return G_SOURCE_REMOVE;
        },
        &expired, nullptr);
    g_source_attach(reaper, nullptr);
    while (!condition() && !expired) {
        g_main_context_iteration(nullptr, TRUE);
    }
    g_source_destroy(reaper);
    g_source_unref(reaper);
    return condition();
}

// Runs the default main context for a while, so late events (that should not come) can
// arrive.
inline void runLoopFor(std::chrono::milliseconds duration) {
    (void)runLoopUntil([] { return false; }, duration);
}

// Runs the work on a worker thread while the main context keeps turning (so loopback
// servers on the main thread can answer), then joins it. Returns false when the work did
// not end within the time limit; the thread is still joined, so the work must end on its
// own (requests have time-outs).
inline bool runOnWorker(std::function<void()> work,
                        std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    std::atomic<bool> done{false};
    std::thread worker([&] {
        work();
        done = true;
        g_main_context_wakeup(nullptr);
    });
    bool finished = runLoopUntil([&] { return done.load(); }, limit);
    while (!done.load()) {
        g_main_context_iteration(nullptr, TRUE);
    }
    worker.join();
    return finished;
}

}  // namespace tessera::testing
