#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/MainLoop.h"

namespace tessera::testing {

// A main loop with a manual clock. Timers fire only inside advance(), in the order of
// their due times (ties in the order they were started); posted callbacks run only
// inside runPosted(). Nothing depends on real time, so tests never sleep.
class FakeMainLoop final : public MainLoop {
  public:
    FakeMainLoop();
    ~FakeMainLoop() override;
    FakeMainLoop(const FakeMainLoop&) = delete;
    FakeMainLoop& operator=(const FakeMainLoop&) = delete;

    // --- MainLoop -----------------------------------------------------------------------
    Timer startTimer(std::chrono::milliseconds interval, TimerRepeat repeat,
                     std::function<void()> callback) override;
    void postToMainThread(std::function<void()> callback) override;
    int nestedWaitDepth() const override { return nestedWaitDepth_; }
    bool openUrl(const std::string& url) override;
    bool canOpenUrl(const std::string& url) const override;

    // --- The clock --------------------------------------------------------------------
    // Moves the clock forward, firing every timer that falls due on the way, each at its
    // own time: a repeating timer fires once per interval passed, and timers started by
    // callbacks fire too when they fall due before the end. Returns how many fired.
    int advance(std::chrono::milliseconds duration);
    int advance(int64_t milliseconds) { return advance(std::chrono::milliseconds(milliseconds)); }
    // Milliseconds since the loop was made.
    int64_t now() const { return now_; }
    // Timers started and neither stopped nor (when one-shot) fired.
    size_t pendingTimers() const { return timers_->size(); }
    // Milliseconds until the next timer falls due, or -1 when none is pending.
    int64_t timeToNextTimer() const;

    // --- Posted work ------------------------------------------------------------------
    // Runs posted callbacks until none is left (also those posted meanwhile). Returns
    // how many ran.
    int runPosted();
    size_t pendingPosted() const;

    // --- The rest -----------------------------------------------------------------------
    void setNestedWaitDepth(int depth) { nestedWaitDepth_ = depth; }
    // URLs passed to openUrl, in order (also those that no application took).
    const std::vector<std::string>& openedUrls() const { return openedUrls_; }
    // Schemes ("tel", "mailto", ...) an application is registered for; canOpenUrl and
    // openUrl answer true for URLs with these schemes (case-insensitive).
    void setOpenableSchemes(std::set<std::string> schemes);
    void addOpenableScheme(const std::string& scheme);

    struct TimerEntry {
        int64_t due;
        uint64_t sequence;
        std::chrono::milliseconds interval;
        TimerRepeat repeat;
        std::shared_ptr<std::function<void()>> callback;
    };
    using TimerTable = std::map<uint64_t, TimerEntry>;

  private:
    std::shared_ptr<TimerTable> timers_;
    uint64_t nextTimerId_ = 1;
    uint64_t nextSequence_ = 1;
    int64_t now_ = 0;
    int nestedWaitDepth_ = 0;
    mutable std::mutex postedMutex_;
    std::vector<std::function<void()>> posted_;
    std::vector<std::string> openedUrls_;
    std::set<std::string> openableSchemes_;
};

}  // namespace tessera::testing
