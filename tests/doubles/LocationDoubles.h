#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/DatePanels.h"
#include "platform/LocationProvider.h"

namespace tessera::testing {

// A location source the test drives: it reports fixes and failures to the updates that
// run, and answers source queries with `answers`.
class FakeLocationProvider final : public LocationProvider {
  public:
    std::unique_ptr<LocationUpdates> startUpdates(LocationCallbacks callbacks) override;
    void querySource(LocationAnswersCallback done) override { done(answers); }

    // Updates that run now, and how many were ever started.
    int running() const;
    int started() const { return started_; }
    // Reports to every running update; a failure ends them.
    void report(double latitude, double longitude);
    void fail();

    bool answers = true;

    struct Updates;

  private:
    std::shared_ptr<std::vector<Updates*>> running_ = std::make_shared<std::vector<Updates*>>();
    int started_ = 0;
};

// Date panels the test answers; what each shows is recorded.
class ScriptedDatePanels final : public DatePanels {
  public:
    struct Shown {
        DatePanelMode mode = DatePanelMode::Date;
        CalendarMoment preset;
        // The phone panel's place, or the popover's anchor and point.
        View* place = nullptr;
        View* anchor = nullptr;
        double x = 0;
        double y = 0;
    };

    std::unique_ptr<DatePanelHandle> showInView(View& place, DatePanelMode mode,
                                                const CalendarMoment& preset,
                                                DatePanelCallback done) override;
    std::unique_ptr<DatePanelHandle> showInPopover(View& anchor, double x, double y,
                                                   DatePanelMode mode, const CalendarMoment& preset,
                                                   DatePanelCallback done) override;
    std::unique_ptr<TapWatch> watchTaps(View& view,
                                        std::function<void(double x, double y)> tapped) override;

    // The panel shown now, if any.
    std::optional<Shown> open() const;
    // Every panel ever shown, oldest first.
    const std::vector<Shown>& history() const { return state_->history; }
    // Answers the open panel ("完成" with the moment, or no value for "取消"); false when
    // none is open.
    bool answer(std::optional<CalendarMoment> chosen);
    // A tap on the watched view; false when nothing watches.
    bool tap(double x, double y);
    int watches() const { return static_cast<int>(state_->taps.size()); }

    struct State {
        std::vector<Shown> history;
        std::optional<Shown> open;
        DatePanelCallback done;
        int openId = 0;
        std::vector<std::function<void(double, double)>*> taps;
    };

  private:
    std::unique_ptr<DatePanelHandle> show(Shown shown, DatePanelCallback done);
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace tessera::testing
