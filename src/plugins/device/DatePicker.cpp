/*
 * Shows one date or time panel for a page and sends the chosen moment back as JSON. A tablet gets
 * a popover at the last tap recorded by getClickLocation, so that call has to come first; a phone
 * gets a panel inside a subview that is laid out again on rotation. Both report to answered, and
 * every way out goes through closePanel, which also ends the orientation listening.
 */
#include "plugins/device/DatePicker.h"

#include <algorithm>

#include "platform/Platform.h"
#include "plugins/device/EUExControl.h"
#include "util/BUtility.h"
#include "util/Format.h"
#include "util/Log.h"

namespace tessera {

namespace {
constexpr double kPanelHeight = 202;
constexpr double kBottomMargin = 20;
}  // namespace

std::string momentJson(const CalendarMoment& m) {
    return format(R"({"year":%d,"month":%d,"day":%d,"hour":%d,"minute":%d,"second":%d})", m.year,
                  m.month, m.day, m.hour, m.minute, m.second);
}

Rect DatePicker::phoneFrame(const Size& viewSize) {
    const double height = std::min(kPanelHeight, viewSize.height);
    // The margin is kept only from a height of 222 (202 + 20) up. A view 210 high gets bottom 210
    // and y 8; one 150 high gets a panel of height 150 at y 0.
    const double bottom = viewSize.height >= kPanelHeight + kBottomMargin
                              ? viewSize.height - kBottomMargin
                              : viewSize.height;
    return Rect{0, std::max(0.0, bottom - height), viewSize.width, height};
}

DatePicker::DatePicker(EUExControl& euexObj, View& webView) : euexObj(euexObj), webView_(webView) {}

DatePicker::~DatePicker() {
    closePanel();
}

void DatePicker::getClickLocation() {
    DatePanels* panels = platform().datePanels;
    // An existing watch is kept, so repeated calls do not stack watchers. closePanel leaves it
    // running for the next popover.
    if (!BUtility::isIpad() || !panels || taps_) {
        return;
    }
    taps_ = panels->watchTaps(webView_, [this](double x, double y) { padTapLocation = {x, y}; });
}

void DatePicker::showDatePickerWithType(DatePanelMode type, const CalendarMoment& preset) {
    DatePanels* panels = platform().datePanels;
    if (!panels) {
        consoleLog("uexControl: there are no date panels on this platform");
        return;
    }
    // The screen rule: the panel shown closes with no answer before the new one opens.
    closePanel();
    pickerType = type;
    auto done = [this](std::optional<CalendarMoment> chosen) { answered(chosen); };
    if (BUtility::isIpad()) {
        panel_ = panels->showInPopover(webView_, padTapLocation.x, padTapLocation.y, type, preset,
                                       std::move(done));
        return;
    }
    // The subview must be sized and attached before showInView puts the panel in it.
    mainView = std::make_unique<View>(phoneFrame(webView_.bounds().size()));
    webView_.addSubview(*mainView);
    DeviceOrientationNotifications::shared().addListener(this);
    listening_ = true;
    panel_ = panels->showInView(*mainView, type, preset, std::move(done));
}

void DatePicker::answered(std::optional<CalendarMoment> chosen) {
    if (chosen) {
        confirm(*chosen);
    } else {
        cancled();
    }
}

void DatePicker::confirm(const CalendarMoment& chosen) {
    const DatePanelMode type = pickerType;
    // Closing comes before the answer: if the page opens a new panel in response, this close
    // cannot take that one down.
    closePanel();
    euexObj.cbOpenPicker(type, momentJson(chosen));
}

void DatePicker::cancled() {
    closePanel();
}

void DatePicker::closePanel() {
    if (listening_) {
        DeviceOrientationNotifications::shared().removeListener(this);
        listening_ = false;
    }
    // Emptying panel_ first makes isOpen false and a nested closePanel harmless while the handle
    // is destroyed. The subview goes last because the panel is shown inside it.
    std::unique_ptr<DatePanelHandle> panel = std::move(panel_);
    panel.reset();
    if (mainView) {
        mainView->removeFromSuperview();
        mainView.reset();
    }
}

void DatePicker::deviceOrientationChanged(int) {
    // The page's view has taken its new size by now.
    if (mainView) {
        mainView->setFrame(phoneFrame(webView_.bounds().size()));
    }
}

}  // namespace tessera
