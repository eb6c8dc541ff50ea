#include "backends/gtk/NestedWait.h"

#include <glib.h>

#include <deque>

namespace tessera::gtk {

namespace {

int gDepth = 0;
std::deque<std::function<void()>> gDeferred;
guint gReplaySource = 0;

gboolean replayDeferred(gpointer) {
    gReplaySource = 0;
    // Events may defer more events if they start waits of their own; those run on the
    // next pass, after the ones already held.
    while (gDepth == 0 && !gDeferred.empty()) {
        auto event = std::move(gDeferred.front());
        gDeferred.pop_front();
        event();
    }
    return G_SOURCE_REMOVE;
}

}  // namespace

NestedWait::NestedWait() {
    ++gDepth;
}

NestedWait::~NestedWait() {
    --gDepth;
    if (gDepth == 0 && !gDeferred.empty() && gReplaySource == 0) {
        gReplaySource = g_idle_add_full(G_PRIORITY_HIGH_IDLE, replayDeferred, nullptr, nullptr);
    }
}

int NestedWait::depth() {
    return gDepth;
}

void NestedWait::runOrDefer(std::function<void()> event) {
    if (gDepth == 0 && gDeferred.empty()) {
        event();
        return;
    }
    gDeferred.push_back(std::move(event));
    if (gDepth == 0 && gReplaySource == 0) {
        gReplaySource = g_idle_add_full(G_PRIORITY_HIGH_IDLE, replayDeferred, nullptr, nullptr);
    }
}

}  // namespace tessera::gtk
