/*
 * Provides location updates, date panels and tap watching that happen only when the test asks for
 * them. Starting one returns a handle, and destroying the handle ends it by removing its entry
 * from state shared with the double. Because that state is jointly owned, a handle may be
 * destroyed after its double.
 */
#include "doubles/LocationDoubles.h"

#include <algorithm>
#include <utility>

namespace tessera::testing {

// The object's own address is its entry in the list, from construction to destruction. The
// constructor writes this->list because the parameter of the same name has been moved from.
struct FakeLocationProvider::Updates final : LocationUpdates {
    Updates(std::shared_ptr<std::vector<Updates*>> list, LocationCallbacks callbacks)
        : list(std::move(list)), callbacks(std::move(callbacks)) {
        this->list->push_back(this);
    }
    ~Updates() override { std::erase(*list, this); }
    std::shared_ptr<std::vector<Updates*>> list;
    LocationCallbacks callbacks;
};

std::unique_ptr<LocationUpdates> FakeLocationProvider::startUpdates(LocationCallbacks callbacks) {
    ++started_;
    return std::make_unique<Updates>(running_, std::move(callbacks));
}

int FakeLocationProvider::running() const {
    return static_cast<int>(running_->size());
}

// Goes through a copy because a callback may start or end updates and so change the list. The
// search skips those ended by an earlier callback, whose pointers no longer lead to an object;
// those started meanwhile wait for the next report.
void FakeLocationProvider::report(double latitude, double longitude) {
    const std::vector<Updates*> now = *running_;
    for (Updates* updates : now) {
        if (std::find(running_->begin(), running_->end(), updates) != running_->end()) {
            updates->callbacks.updated(LocationFix{latitude, longitude});
        }
    }
}

// Uses the same copy and search as report, since a failure callback may also end other updates.
void FakeLocationProvider::fail() {
    const std::vector<Updates*> now = *running_;
    for (Updates* updates : now) {
        if (std::find(running_->begin(), running_->end(), updates) != running_->end()) {
            updates->callbacks.failed();
        }
    }
}

namespace {

class PanelHandle final : public DatePanelHandle {
  public:
    PanelHandle(std::shared_ptr<ScriptedDatePanels::State> state, int id)
        : state_(std::move(state)), id_(id) {}
    ~PanelHandle() override {
        // Only the handle of the latest panel may clear the state. If panel 2 is shown before
        // handle 1 is destroyed, openId is 2 and panel 2 stays open.
        if (state_->openId == id_) {
            state_->open.reset();
            state_->done = nullptr;
        }
    }

  private:
    std::shared_ptr<ScriptedDatePanels::State> state_;
    int id_;
};

class Taps final : public TapWatch {
  public:
    Taps(std::shared_ptr<ScriptedDatePanels::State> state, std::function<void(double, double)> tap)
        : state_(std::move(state)), tap_(std::move(tap)) {
        // The address of tap_ identifies this watch, so the object must stay in place while
        // registered.
        state_->taps.push_back(&tap_);
    }
    ~Taps() override { std::erase(state_->taps, &tap_); }

  private:
    std::shared_ptr<ScriptedDatePanels::State> state_;
    std::function<void(double, double)> tap_;
};

}  // namespace

std::unique_ptr<DatePanelHandle> ScriptedDatePanels::show(Shown shown, DatePanelCallback done) {
    // A double that shows two panels at once would hide the fault the plug-in must not
    // have; the plug-in closes its panel before it opens another.
    state_->history.push_back(shown);
    state_->open = shown;
    state_->done = std::move(done);
    // Each panel gets a new number, which its handle compares on destruction.
    return std::make_unique<PanelHandle>(state_, ++state_->openId);
}

std::unique_ptr<DatePanelHandle> ScriptedDatePanels::showInView(View& place, DatePanelMode mode,
                                                                const CalendarMoment& preset,
                                                                DatePanelCallback done) {
    return show(Shown{mode, preset, &place, nullptr, 0, 0}, std::move(done));
}

std::unique_ptr<DatePanelHandle> ScriptedDatePanels::showInPopover(View& anchor, double x, double y,
                                                                   DatePanelMode mode,
                                                                   const CalendarMoment& preset,
                                                                   DatePanelCallback done) {
    return show(Shown{mode, preset, nullptr, &anchor, x, y}, std::move(done));
}

// The view is ignored, so a tap from the test is not tied to any view.
std::unique_ptr<TapWatch> ScriptedDatePanels::watchTaps(View&,
                                                        std::function<void(double, double)> tap) {
    return std::make_unique<Taps>(state_, std::move(tap));
}

std::optional<ScriptedDatePanels::Shown> ScriptedDatePanels::open() const {
    return state_->open;
}

// The panel still counts as open afterwards, until its handle is destroyed, but a second answer
// returns false because the callback is used up.
bool ScriptedDatePanels::answer(std::optional<CalendarMoment> chosen) {
    if (!state_->open || !state_->done) {
        return false;
    }
    DatePanelCallback done = std::move(state_->done);
    // Cleared before the call, so a callback that shows another panel keeps the new panel's
    // callback.
    state_->done = nullptr;
    done(chosen);
    return true;
}

// Only the newest remaining watch hears the tap; earlier ones get none until it is destroyed.
bool ScriptedDatePanels::tap(double x, double y) {
    if (state_->taps.empty()) {
        return false;
    }
    (*state_->taps.back())(x, y);
    return true;
}

}  // namespace tessera::testing
