/*
 * Keeps timers in a table with absolute due times on a clock that moves only in advance(), and
 * posted callbacks in a separate list that runPosted() empties. The loop owns the table; each
 * Timer handed out holds a source with a weak reference that erases its entry. The mutex guards
 * just the posted list, so timers and the clock belong to one thread.
 */
#include "doubles/FakeMainLoop.h"

#include <algorithm>
#include <cctype>

namespace tessera::testing {

namespace {

// Cancels its timer when the Timer handle that holds it is stopped or destroyed. The
// table may be gone already when the loop died first.
class FakeTimerSource final : public TimerSource {
  public:
    FakeTimerSource(std::weak_ptr<FakeMainLoop::TimerTable> table, uint64_t id)
        : table_(std::move(table)), id_(id) {}
    ~FakeTimerSource() override {
        if (auto table = table_.lock()) {
            table->erase(id_);
        }
    }

  private:
    std::weak_ptr<FakeMainLoop::TimerTable> table_;
    uint64_t id_;
};

// Takes the text before the first colon: "MAILTO:a" gives "mailto". Without a colon the result is
// empty, which canOpenUrl() answers with false.
std::string lowercaseSchemeOf(const std::string& url) {
    size_t colon = url.find(':');
    if (colon == std::string::npos) {
        return {};
    }
    std::string scheme = url.substr(0, colon);
    // The unsigned char parameter matters: std::tolower is undefined for negative values other
    // than EOF.
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return scheme;
}

}  // namespace

FakeMainLoop::FakeMainLoop() : timers_(std::make_shared<TimerTable>()) {}

FakeMainLoop::~FakeMainLoop() = default;

Timer FakeMainLoop::startTimer(std::chrono::milliseconds interval, TimerRepeat repeat,
                               std::function<void()> callback) {
    // A repeating timer of no interval would fire forever within one advance().
    if (repeat == TimerRepeat::Repeating && interval.count() < 1) {
        interval = std::chrono::milliseconds(1);
    }
    if (interval.count() < 0) {
        interval = std::chrono::milliseconds(0);
    }
    uint64_t id = nextTimerId_++;
    timers_->emplace(id, TimerEntry{now_ + interval.count(), nextSequence_++, interval, repeat,
                                    std::make_shared<std::function<void()>>(std::move(callback))});
    return Timer(std::make_unique<FakeTimerSource>(timers_, id));
}

int64_t FakeMainLoop::timeToNextTimer() const {
    // A negative value means no entry seen yet; it cannot clash with a due time, as the clock
    // starts at 0 and intervals are clamped to 0 or more.
    int64_t next = -1;
    for (const auto& [id, entry] : *timers_) {
        if (next < 0 || entry.due < next) {
            next = entry.due;
        }
    }
    return next < 0 ? -1 : std::max<int64_t>(0, next - now_);
}

int FakeMainLoop::advance(std::chrono::milliseconds duration) {
    // A negative duration counts as zero, which still fires timers already due.
    const int64_t end = now_ + std::max<int64_t>(0, duration.count());
    int fired = 0;
    while (true) {
        // Searched afresh on each round, since the last callback may have added or erased entries.
        auto earliest = timers_->end();
        for (auto it = timers_->begin(); it != timers_->end(); ++it) {
            if (it->second.due > end) {
                continue;
            }
            if (earliest == timers_->end() || it->second.due < earliest->second.due ||
                (it->second.due == earliest->second.due &&
                 it->second.sequence < earliest->second.sequence)) {
                earliest = it;
            }
        }
        if (earliest == timers_->end()) {
            break;
        }
        // Callbacks see their own due time as now: in advance(50) from 0, one that fires at 30 and
        // starts a timer of 10 has it fire at 40.
        now_ = std::max(now_, earliest->second.due);
        // The callback may stop or restart any timer, this one included; keep it alive
        // and settle the table before calling it.
        std::shared_ptr<std::function<void()>> callback = earliest->second.callback;
        if (earliest->second.repeat == TimerRepeat::Repeating) {
            // Counted from the old due time, so an interval of 20 fires at 20 and 40 within
            // advance(50) and stays pending for 60. The new sequence number puts it behind timers
            // already waiting for the same moment.
            earliest->second.due += earliest->second.interval.count();
            earliest->second.sequence = nextSequence_++;
        } else {
            timers_->erase(earliest);
        }
        ++fired;
        (*callback)();
    }
    now_ = end;
    return fired;
}

void FakeMainLoop::postToMainThread(std::function<void()> callback) {
    std::lock_guard lock(postedMutex_);
    posted_.push_back(std::move(callback));
}

int FakeMainLoop::runPosted() {
    int ran = 0;
    while (true) {
        std::vector<std::function<void()>> batch;
        {
            // The batch is taken under the lock but run without it, so a callback can post again
            // without deadlock; its work comes in the next batch.
            std::lock_guard lock(postedMutex_);
            batch.swap(posted_);
        }
        if (batch.empty()) {
            return ran;
        }
        for (auto& callback : batch) {
            callback();
            ++ran;
        }
    }
}

size_t FakeMainLoop::pendingPosted() const {
    std::lock_guard lock(postedMutex_);
    return posted_.size();
}

bool FakeMainLoop::openUrl(const std::string& url) {
    openedUrls_.push_back(url);
    return canOpenUrl(url);
}

bool FakeMainLoop::canOpenUrl(const std::string& url) const {
    std::string scheme = lowercaseSchemeOf(url);
    return !scheme.empty() && openableSchemes_.count(scheme) > 0;
}

void FakeMainLoop::setOpenableSchemes(std::set<std::string> schemes) {
    openableSchemes_.clear();
    for (const std::string& scheme : schemes) {
        addOpenableScheme(scheme);
    }
}

void FakeMainLoop::addOpenableScheme(const std::string& scheme) {
    // The added colon lets the URL helper lowercase a bare name: "TEL" is stored as "tel".
    openableSchemes_.insert(lowercaseSchemeOf(scheme + ":"));
}

}  // namespace tessera::testing
