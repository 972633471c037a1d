#include "msgbase/header_dates.h"

#include <cstdio>

std::string formatHeaderDate(const Settings& settings, const DateTime& dt) {
    const char* month = dt.month >= 0 && dt.month < 12 ? settings.monthNames[size_t(dt.month)].c_str() : "???";
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%2.2u %3.3s %2.2u", unsigned(dt.day) % 100u, month,
                  unsigned(dt.year % 100 + 100) % 100u);
    return buffer;
}

std::string formatHeaderTime(const DateTime& dt) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%2.2u:%2.2u:%2.2u", unsigned(dt.hours) % 100u, unsigned(dt.minutes) % 100u,
                  unsigned(dt.seconds) % 100u);
    return buffer;
}
