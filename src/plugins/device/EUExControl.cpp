#include "plugins/device/EUExControl.h"

#include "browser/EBrowserView.h"
#include "plugins/device/DatePicker.h"
#include "util/NumberText.h"

namespace tessera {

namespace {
constexpr std::string_view kCbOpenDatePicker = "uexControl.cbOpenDatePicker";
constexpr std::string_view kCbOpenTimePicker = "uexControl.cbOpenTimePicker";
}  // namespace

const MethodTable EUExControl::kMethods = MethodTable::of<EUExControl>({
    {"openDatePicker", 0, &EUExControl::openDatePickerWithYear},
    {"openTimePicker", 1, &EUExControl::openTimePickerWithHours},
});

std::optional<CalendarMoment> datePickerPreset(const std::string& year, const std::string& month,
                                               const std::string& day, const CalendarMoment& now) {
    // Texts that are not numbers read as 0 here; there is no lower bound.
    if (intValue(year) > 9999 || intValue(month) > 12 || intValue(day) > 31) {
        return std::nullopt;
    }
    if (year.empty() || month.empty() || day.empty()) {
        return now;
    }
    return parseDateText(year + "-" + month + "-" + day).value_or(now);
}

std::optional<CalendarMoment> timePickerPreset(const std::string& hour, const std::string& minute,
                                               const CalendarMoment& now) {
    // 24 and 60 pass this test; they name no time, so the preset is now.
    if (intValue(hour) > 24 || intValue(minute) > 60) {
        return std::nullopt;
    }
    return parseTimeText(hour + ":" + minute, now).value_or(now);
}

EUExControl::EUExControl(EBrowserView& view)
    : EUExBase(static_cast<PageChannel&>(view), kMethods),
      dateObj(std::make_unique<DatePicker>(*this, view)) {
    dateObj->getClickLocation();
}

EUExControl::~EUExControl() = default;

void EUExControl::openDatePickerWithYear(const std::optional<std::string>& year,
                                         const std::optional<std::string>& month,
                                         const std::optional<std::string>& day) {
    std::optional<CalendarMoment> preset = datePickerPreset(
        year.value_or(""), month.value_or(""), day.value_or(""), CalendarMoment::now());
    if (!preset) {
        jsFailedWithOpId(kNoOpId, Fault(1050101));
        return;
    }
    dateObj->showDatePickerWithType(DatePanelMode::Date, *preset);
}

void EUExControl::openTimePickerWithHours(const std::optional<std::string>& hour,
                                          const std::optional<std::string>& min) {
    std::optional<CalendarMoment> preset =
        timePickerPreset(hour.value_or(""), min.value_or(""), CalendarMoment::now());
    if (!preset) {
        jsFailedWithOpId(kNoOpId, Fault(1050201));
        return;
    }
    dateObj->showDatePickerWithType(DatePanelMode::Time, *preset);
}

void EUExControl::clean() {
    dateObj->closePanel();
}

void EUExControl::cbOpenPicker(DatePanelMode type, const std::string& json) {
    jsSuccessWithName(type == DatePanelMode::Date ? kCbOpenDatePicker : kCbOpenTimePicker, kNoOpId,
                      DataType::Json, json);
}

}  // namespace tessera
