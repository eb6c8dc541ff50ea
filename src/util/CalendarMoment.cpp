#include "util/CalendarMoment.h"

#include <glib.h>

#include <cstdio>
#include <vector>

namespace tessera {

namespace {

// Groups of decimal digits separated by one character; no value when a group is empty,
// holds anything but digits or is too long to be a calendar number.
std::optional<std::vector<int>> digitGroups(std::string_view text, char separator) {
    std::vector<int> groups;
    while (true) {
        const size_t end = text.find(separator);
        const std::string_view group = text.substr(0, end);
        if (group.empty() || group.size() > 9) {
            return std::nullopt;
        }
        int value = 0;
        for (char c : group) {
            if (c < '0' || c > '9') {
                return std::nullopt;
            }
            value = value * 10 + (c - '0');
        }
        groups.push_back(value);
        if (end == std::string_view::npos) {
            return groups;
        }
        text.remove_prefix(end + 1);
    }
}

std::string twoDigits(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

}  // namespace

CalendarMoment CalendarMoment::now() {
    GDateTime* now = g_date_time_new_now_local();
    CalendarMoment moment{g_date_time_get_year(now),         g_date_time_get_month(now),
                          g_date_time_get_day_of_month(now), g_date_time_get_hour(now),
                          g_date_time_get_minute(now),       g_date_time_get_second(now)};
    g_date_time_unref(now);
    return moment;
}

int daysInMonth(int year, int month) {
    if (month < 1 || month > 12 || year < 1) {
        return 0;
    }
    return g_date_get_days_in_month(static_cast<GDateMonth>(month), static_cast<GDateYear>(year));
}

std::optional<CalendarMoment> parseDateText(std::string_view text) {
    std::optional<std::vector<int>> parts = digitGroups(text, '-');
    if (!parts || parts->size() != 3) {
        return std::nullopt;
    }
    const int year = (*parts)[0];
    const int month = (*parts)[1];
    const int day = (*parts)[2];
    if (year < 1 || year > 9999 || day < 1 || day > daysInMonth(year, month)) {
        return std::nullopt;
    }
    return CalendarMoment{year, month, day, 0, 0, 0};
}

std::optional<CalendarMoment> parseTimeText(std::string_view text, const CalendarMoment& day) {
    std::optional<std::vector<int>> parts = digitGroups(text, ':');
    if (!parts || parts->size() != 2 || (*parts)[0] > 23 || (*parts)[1] > 59) {
        return std::nullopt;
    }
    return CalendarMoment{day.year, day.month, day.day, (*parts)[0], (*parts)[1], 0};
}

std::string dateText(const CalendarMoment& moment) {
    char year[16];
    std::snprintf(year, sizeof year, "%04d", moment.year);
    return std::string(year) + "-" + twoDigits(moment.month) + "-" + twoDigits(moment.day);
}

std::string timeText(const CalendarMoment& moment) {
    return twoDigits(moment.hour) + ":" + twoDigits(moment.minute);
}

}  // namespace tessera
