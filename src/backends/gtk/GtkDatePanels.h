#pragma once

#include <gtk/gtk.h>

#include "backends/gtk/ModalScreens.h"
#include "platform/DatePanels.h"

namespace tessera::gtk {

// The date and time panels in GTK 4, which has no date wheel: a bar with "取消" and "完成"
// over spin buttons for 年, 月 and 日 or 时 and 分. On a phone the panel fills the view
// the core placed at the bottom of the page; on a tablet it is a GtkPopover pointing at
// the spot given. Escape is "取消"; a tap outside the popover closes it with no answer.
// A shown panel is listed in the modal screens as "选择日期" or "选择时间" with its value
// as the text ("2013-03-08", "08:05") and the labels "取消" and "完成"; `set` takes a
// value of the same form. Its placement is the popover's rectangle, or "in the page".
class GtkDatePanels final : public DatePanels {
  public:
    explicit GtkDatePanels(ModalScreens* screens = nullptr) : screens_(screens) {}

    std::unique_ptr<DatePanelHandle> showInView(View& place, DatePanelMode mode,
                                                const CalendarMoment& preset,
                                                DatePanelCallback done) override;
    std::unique_ptr<DatePanelHandle> showInPopover(View& anchor, double x, double y,
                                                   DatePanelMode mode, const CalendarMoment& preset,
                                                   DatePanelCallback done) override;
    std::unique_ptr<TapWatch> watchTaps(View& view,
                                        std::function<void(double x, double y)> tapped) override;

  private:
    ModalScreens* screens_;
};

}  // namespace tessera::gtk
