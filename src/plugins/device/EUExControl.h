#pragma once

#include <memory>
#include <optional>
#include <string>

#include "bridge/EUExBase.h"
#include "platform/DatePanels.h"

namespace tessera {

class DatePicker;
class EBrowserView;

// The script object uexControl: a native date or time panel preset to a moment; "完成"
// answers the page with the moment shown (cbOpenDatePicker or cbOpenTimePicker, JSON),
// "取消" answers nothing. The panel lies over the bottom of the page's view on a phone and
// is a popover at the last tap on a tablet. A second open closes the panel shown (no
// answer) and opens the new one; the page's change closes it with no answer.
class EUExControl : public EUExBase {
  public:
    explicit EUExControl(EBrowserView& view);
    ~EUExControl() override;
    static const MethodTable kMethods;
    static constexpr ServiceSet kServices = {Service::DatePanels};

    // Missing arguments read as empty texts: the current moment.
    void openDatePickerWithYear(const std::optional<std::string>& year,
                                const std::optional<std::string>& month,
                                const std::optional<std::string>& day);
    void openTimePickerWithHours(const std::optional<std::string>& hour,
                                 const std::optional<std::string>& min);
    void clean() override;

    // The answer of a panel of that kind.
    void cbOpenPicker(DatePanelMode type, const std::string& json);

    std::unique_ptr<DatePicker> dateObj;
};

// The preset of openDatePicker: the day the three texts name, or now when one is empty
// or they name no day. No value when a number is out of range (error 1050101).
std::optional<CalendarMoment> datePickerPreset(const std::string& year, const std::string& month,
                                               const std::string& day, const CalendarMoment& now);
// The preset of openTimePicker: that time of today, or now when the texts name none. No
// value when a number is out of range (error 1050201).
std::optional<CalendarMoment> timePickerPreset(const std::string& hour, const std::string& minute,
                                               const CalendarMoment& now);

}  // namespace tessera
