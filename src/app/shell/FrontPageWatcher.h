#pragma once

#include <string>

#include "browser/BrowserViewObserver.h"
#include "platform/MainLoop.h"
#include "util/Lifetime.h"

namespace tessera {

class EBrowserView;
class TesseraDelegate;

// What a run waits for once the system has launched.
struct FrontPageWatchOptions {
    // Where the picture of the window goes once the front page is shown (empty: none).
    std::string screenshot;
    // How long after the start page's load the picture is taken, so the page has drawn
    // (and never before the start image has gone).
    int screenshotDelayMs = 500;
    // Quit once the front page has loaded (after the picture), or fail when it does not.
    bool exitAfterLoad = false;
    // How long exitAfterLoad waits for the front page.
    int loadTimeoutSeconds = 60;
};

// What the watcher needs from the program that runs it.
class FrontPageWatcherClient {
  public:
    // One line for standard output, without its line end.
    virtual void printLine(const std::string& line) = 0;
    // One line for standard error, without its line end.
    virtual void printError(const std::string& line) = 0;
    // Writes a picture of the device's screen; false with the reason when it cannot.
    virtual bool saveScreenshot(const std::string& file, std::string& error) = 0;
    // Ends the run (exitStatus() tells with what).
    virtual void quit() = 0;
    // The front page has loaded for the first time: launch URLs and pushes may go to it.
    virtual void frontPageLoaded() {}

  protected:
    ~FrontPageWatcherClient() = default;
};

// Decides when a run has its front page: the first finished load of the front page,
// for tools that wait for it, then the screenshot and the exit. The start page
// "about:blank" counts as a failure (the engine shows it for addresses it refuses). A
// failed load is final unless the page starts another within a second. With
// exitAfterLoad a page that fails, or does not load in time, ends the run with status 1
// and the reason, so tools waiting for it neither hang nor take a failure for a success.
class FrontPageWatcher : private BrowserViewObserver {
  public:
    // Set up before the delegate launches, so the end of the start is heard.
    FrontPageWatcher(TesseraDelegate& delegate, MainLoop& loop, FrontPageWatcherClient& client,
                     FrontPageWatchOptions options);
    ~FrontPageWatcher();
    FrontPageWatcher(const FrontPageWatcher&) = delete;
    FrontPageWatcher& operator=(const FrontPageWatcher&) = delete;

    // Starts watching the front view (after the launch) and the load deadline.
    void watchFrontPage();
    // Stops every timer and observation; nothing is told afterwards.
    void stop();

    // 0, or 1 once the run failed (a page that did not load, a screenshot not taken).
    int exitStatus() const { return exitStatus_; }

    // How long a failed load waits for the page to start another.
    static constexpr int kFailureSettleMs = 1000;
    // How long after the start image has gone the main frame is taken to be drawn.
    static constexpr int kStartGoneSettleMs = 500;
    // How many times a screenshot is tried, 100 ms apart, before the run fails.
    static constexpr int kScreenshotTries = 20;

  private:
    void browserViewDidStartLoad(EBrowserView& view) override;
    void browserViewDidFinishLoad(EBrowserView& view) override;
    void browserViewDidFailLoad(EBrowserView& view) override;

    void giveUp(const std::string& reason);
    void startFinished();
    void scheduleFinish();
    void startDelay();
    void finishAfterStart();
    std::string startPageName() const;

    TesseraDelegate& delegate_;
    MainLoop& loop_;
    FrontPageWatcherClient& client_;
    FrontPageWatchOptions options_;
    Timer afterStart_;
    Timer startGone_;
    Timer loadDeadline_;
    Timer failureSettling_;
    // The observation of the front view until its first load has decided.
    Registration frontObservation_;
    bool frontPageLoaded_ = false;
    bool startFinished_ = false;
    bool finishScheduled_ = false;
    bool delayStarted_ = false;
    bool delayElapsed_ = false;
    int screenshotTries_ = 0;
    int exitStatus_ = 0;
};

}  // namespace tessera
