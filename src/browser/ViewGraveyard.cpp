#include "browser/ViewGraveyard.h"

#include "platform/Platform.h"

namespace tessera {

namespace {
// While a nested wait runs, the next attempt waits a little instead of spinning.
constexpr std::chrono::milliseconds kRetryInterval{50};
}  // namespace

ViewGraveyard::~ViewGraveyard() {
    flushTimer_.stop();
    // Destroying a view may bury further views; keep going until nothing is left.
    while (!pending_.empty()) {
        std::vector<std::unique_ptr<View>> batch;
        batch.swap(pending_);
        batch.clear();
    }
}

void ViewGraveyard::bury(std::unique_ptr<View> view) {
    if (!view) {
        return;
    }
    view->removeFromSuperview();
    view->setHidden(true);
    pending_.push_back(std::move(view));
    schedule(std::chrono::milliseconds(0));
}

void ViewGraveyard::schedule(std::chrono::milliseconds delay) {
    MainLoop* loop = platform().mainLoop;
    if (!loop || flushTimer_.isActive()) {
        return;
    }
    flushTimer_ = loop->startTimer(delay, TimerRepeat::Once, [this] {
        flushTimer_ = Timer();
        flush();
    });
}

void ViewGraveyard::flush() {
    MainLoop* loop = platform().mainLoop;
    if (loop && loop->nestedWaitDepth() > 0) {
        schedule(kRetryInterval);
        return;
    }
    while (!pending_.empty()) {
        std::vector<std::unique_ptr<View>> batch;
        batch.swap(pending_);
        batch.clear();
    }
}

}  // namespace tessera
