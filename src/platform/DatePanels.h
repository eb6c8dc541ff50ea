#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "util/CalendarMoment.h"

namespace tessera {

class View;

enum class DatePanelMode { Date, Time };

// The user's choice ("完成" with the moment shown) or no value ("取消", Escape, a tap
// outside a popover). Called at most once, and never after the handle is gone.
using DatePanelCallback = std::function<void(std::optional<CalendarMoment> chosen)>;

// A shown panel. Destroying the handle closes it with no answer.
class DatePanelHandle {
  public:
    virtual ~DatePanelHandle() = default;
};

// Taps watched on a view; destroying the handle stops the watch.
class TapWatch {
  public:
    virtual ~TapWatch() = default;
};

// Date and time panels: a bar with "取消" and "完成" over fields for the year, month and
// day or the hour and minute, preset to a moment.
class DatePanels {
  public:
    virtual ~DatePanels() = default;

    // A phone's panel: it fills `place`, a view the caller has put where the panel
    // belongs (the bottom of a page's view) and keeps laid out.
    [[nodiscard]] virtual std::unique_ptr<DatePanelHandle> showInView(View& place,
                                                                      DatePanelMode mode,
                                                                      const CalendarMoment& preset,
                                                                      DatePanelCallback done) = 0;
    // A tablet's panel: a popover 320 x 202 pointing at a 10 x 10 square at (x, y) of the
    // view `anchor`.
    [[nodiscard]] virtual std::unique_ptr<DatePanelHandle> showInPopover(
        View& anchor, double x, double y, DatePanelMode mode, const CalendarMoment& preset,
        DatePanelCallback done) = 0;
    // Reports where each tap on the view begins, in the view's coordinates, without
    // taking the tap from the view (the page still gets it).
    [[nodiscard]] virtual std::unique_ptr<TapWatch> watchTaps(
        View& view, std::function<void(double x, double y)> tapped) = 0;
};

}  // namespace tessera
