#include "app/shell/FrontPageWatcher.h"

#include <chrono>
#include <memory>
#include <utility>

#include "app/shell/TesseraDelegate.h"
#include "browser/EBrowserController.h"
#include "browser/EBrowserView.h"
#include "util/LaunchTrace.h"
#include "widget/WWidgetMgr.h"

namespace tessera {

FrontPageWatcher::FrontPageWatcher(TesseraDelegate& delegate, MainLoop& loop,
                                   FrontPageWatcherClient& client, FrontPageWatchOptions options)
    : delegate_(delegate), loop_(loop), client_(client), options_(std::move(options)) {
    delegate_.setStartFinishedHandler([this] { startFinished(); });
}

FrontPageWatcher::~FrontPageWatcher() {
    stop();
    delegate_.setStartFinishedHandler({});
}

// The front view goes only when the delegate does, at shutdown, after which nothing is
// told.
void FrontPageWatcher::watchFrontPage() {
    EBrowserController* controller = delegate_.meBrwCtrler.get();
    if (EBrowserView* front = controller ? controller->frontBrowserView() : nullptr) {
        frontObservation_ = front->observe(*this);
    }
    if (options_.exitAfterLoad) {
        loadDeadline_ = loop_.startTimer(
            std::chrono::seconds(options_.loadTimeoutSeconds), TimerRepeat::Once, [this] {
                giveUp("did not load within " + std::to_string(options_.loadTimeoutSeconds) +
                       " s (--load-timeout changes the limit)");
            });
    }
}

void FrontPageWatcher::stop() {
    frontObservation_ = {};
    loadDeadline_.stop();
    failureSettling_.stop();
    afterStart_.stop();
    startGone_.stop();
}

void FrontPageWatcher::browserViewDidStartLoad(EBrowserView&) {
    // A page that replaces itself while it loads cancels its first load; the next one
    // decides.
    failureSettling_.stop();
    launchMark("front page load started");
}

void FrontPageWatcher::browserViewDidFinishLoad(EBrowserView& view) {
    // The engine refuses some addresses (restricted ports) by showing an empty page
    // instead of failing: that is no start page.
    if (view.curUrl() == "about:blank") {
        browserViewDidFailLoad(view);
        return;
    }
    frontObservation_ = {};
    loadDeadline_.stop();
    failureSettling_.stop();
    frontPageLoaded_ = true;
    launchMark("front page loaded");
    client_.frontPageLoaded();
    if (options_.exitAfterLoad) {
        // Tools that start the runner (benchmarks, scripts) wait for this line.
        client_.printLine("front page loaded");
    }
    startDelay();
    scheduleFinish();
}

// A load that fails is final unless the page starts another at once (a load the page
// cancelled by navigating is reported as a failure too).
void FrontPageWatcher::browserViewDidFailLoad(EBrowserView&) {
    failureSettling_ =
        loop_.startTimer(std::chrono::milliseconds(kFailureSettleMs), TimerRepeat::Once, [this] {
            client_.printError("tessera run: the start page " + startPageName() +
                               " failed to load");
            if (options_.exitAfterLoad) {
                stop();
                exitStatus_ = 1;
                client_.quit();
            }
        });
}

void FrontPageWatcher::giveUp(const std::string& reason) {
    stop();
    client_.printError("tessera run: the start page " + startPageName() + " " + reason);
    exitStatus_ = 1;
    client_.quit();
}

std::string FrontPageWatcher::startPageName() const {
    EBrowserController* controller = delegate_.meBrwCtrler.get();
    WWidgetMgr* manager = controller ? controller->mwWgtMgr : nullptr;
    std::shared_ptr<WWidget> main = manager ? manager->mainWidget() : nullptr;
    return main && main->indexUrl ? *main->indexUrl : std::string("(none)");
}

// The start image has gone and the main frame shows the front page. A start page that
// failed (and a run that does not wait for the load) counts the delay from here.
void FrontPageWatcher::startFinished() {
    // The window draws the main frame in its next frames, not at once.
    startGone_ =
        loop_.startTimer(std::chrono::milliseconds(kStartGoneSettleMs), TimerRepeat::Once, [this] {
            startFinished_ = true;
            if (!frontPageLoaded_ && !options_.exitAfterLoad) {
                startDelay();
            }
            scheduleFinish();
        });
}

// The screenshot's delay counts from the start page's load: the page has had that long
// to draw when the picture is taken (and the start image is gone by then).
void FrontPageWatcher::startDelay() {
    if (delayStarted_ || (options_.screenshot.empty() && !options_.exitAfterLoad)) {
        return;
    }
    delayStarted_ = true;
    afterStart_ = loop_.startTimer(std::chrono::milliseconds(options_.screenshotDelayMs),
                                   TimerRepeat::Once, [this] {
                                       delayElapsed_ = true;
                                       scheduleFinish();
                                   });
}

// The screenshot and the exit follow the delay and the start, and with exitAfterLoad
// also the front page's load (the start image also goes when the page fails).
void FrontPageWatcher::scheduleFinish() {
    if (options_.screenshot.empty() && !options_.exitAfterLoad) {
        return;
    }
    if (!startFinished_ || !delayElapsed_ || (options_.exitAfterLoad && !frontPageLoaded_) ||
        finishScheduled_) {
        return;
    }
    finishScheduled_ = true;
    finishAfterStart();
}

void FrontPageWatcher::finishAfterStart() {
    if (!options_.screenshot.empty()) {
        std::string error;
        if (client_.saveScreenshot(options_.screenshot, error)) {
            client_.printLine("screenshot: " + options_.screenshot);
        } else if (++screenshotTries_ < kScreenshotTries) {
            // The window may be between two frames (a transition just ended); the next
            // frame will draw.
            afterStart_ = loop_.startTimer(std::chrono::milliseconds(100), TimerRepeat::Once,
                                           [this] { finishAfterStart(); });
            return;
        } else {
            client_.printError("tessera: cannot take the screenshot: " + error);
            exitStatus_ = 1;
        }
    }
    if (options_.exitAfterLoad) {
        client_.quit();
    }
}

}  // namespace tessera
