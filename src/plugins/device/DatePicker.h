#pragma once

#include <memory>
#include <optional>
#include <string>

#include "browser/KeyboardNotifications.h"
#include "platform/DatePanels.h"
#include "util/CalendarMoment.h"
#include "util/Geometry.h"
#include "view/View.h"

namespace tessera {

class EUExControl;

// The date and time panel of one page. On a phone the panel is a view at the bottom of
// the page's own view (mainView, laid out again when the device turns); on a tablet it
// is a popover pointing at the last tap on the page. One panel at a time: a new one
// closes the one shown, with no answer, before it opens.
class DatePicker : private DeviceOrientationListener {
  public:
    DatePicker(EUExControl& euexObj, View& webView);  // initWithEuex:
    ~DatePicker() override;
    DatePicker(const DatePicker&) = delete;
    DatePicker& operator=(const DatePicker&) = delete;

    // On a tablet, starts following the taps on the page (padTapLocation).
    void getClickLocation();
    void showDatePickerWithType(DatePanelMode type, const CalendarMoment& preset);
    // "完成": the moment goes to the page, then the panel closes.
    void confirm(const CalendarMoment& chosen);
    // "取消", or a tap outside the popover: the panel closes and nothing is sent.
    void cancled();
    // Closes the panel with no answer (also at the page's change).
    void closePanel();
    bool isOpen() const { return panel_ != nullptr; }

    // The phone panel's frame in a view of that size: the view's width, 202 high, with
    // its bottom 20 points above the view's bottom edge (the classic layout's place over
    // the status bar's height: y 258 on a 320 x 480 view, y 98 when it lies on its side);
    // a view too low for that margin gets the panel at its very bottom, and one lower
    // than the panel gets a panel of its own height.
    static Rect phoneFrame(const Size& viewSize);

    EUExControl& euexObj;
    // The phone panel's place while it is shown.
    std::unique_ptr<View> mainView;
    DatePanelMode pickerType = DatePanelMode::Date;
    // Where the last tap on the page began, in the page view's coordinates (tablets).
    Point padTapLocation;

  private:
    void deviceOrientationChanged(int deviceOrientation) override;
    void answered(std::optional<CalendarMoment> chosen);

    View& webView_;
    std::unique_ptr<DatePanelHandle> panel_;
    std::unique_ptr<TapWatch> taps_;
    bool listening_ = false;
};

// The page's answer: {"year":2013,"month":3,"day":8,"hour":0,"minute":0,"second":0}.
std::string momentJson(const CalendarMoment& moment);

}  // namespace tessera
