#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessera {

// A moment of the Gregorian calendar in the device's time zone, down to the second.
struct CalendarMoment {
    int year = 2000;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    bool operator==(const CalendarMoment&) const = default;

    // The moment now, in local time.
    static CalendarMoment now();
};

// The number of days of the month (1 to 12) in the year; 0 for a month out of range.
int daysInMonth(int year, int month);

// "yyyy-MM-dd": three groups of decimal digits joined by "-", naming a real day of the
// years 1 to 9999. Digit counts are free ("2013-3-8" is 8 March 2013); the calendar is
// not ("2013-2-30" and "2013-13-1" give no value). The time of day is midnight.
std::optional<CalendarMoment> parseDateText(std::string_view text);
// "HH:mm": hour 0 to 23 and minute 0 to 59, any number of digits each ("8:5" is 08:05);
// on `day`'s date, at second 0.
std::optional<CalendarMoment> parseTimeText(std::string_view text, const CalendarMoment& day);

// "2013-03-08" and "08:05", the texts the panels show.
std::string dateText(const CalendarMoment& moment);
std::string timeText(const CalendarMoment& moment);

}  // namespace tessera
