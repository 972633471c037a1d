#include "msgbase/header_dates.h"

#include <cstdio>
#include <cstring>

namespace {

void appendTwoDigits(std::string& out, unsigned value) {
    out.push_back(char('0' + value / 10 % 10));
    out.push_back(char('0' + value % 10));
}

}  // namespace

// Every row of a message list shows one, so it is put together by hand
// rather than through snprintf, with the same result.
std::string formatHeaderDate(const Settings& settings, const DateTime& dt) {
    const char* month = dt.month >= 0 && dt.month < 12 ? settings.monthNames[size_t(dt.month)].c_str() : "???";
    const size_t monthLength = ::strnlen(month, 3);
    std::string out;
    out.reserve(9);
    appendTwoDigits(out, unsigned(dt.day) % 100u);
    out.push_back(' ');
    out.append(3 - monthLength, ' ');  // %3.3s: at most three, right-aligned
    out.append(month, monthLength);
    out.push_back(' ');
    appendTwoDigits(out, unsigned(dt.year % 100 + 100) % 100u);
    return out;
}

std::string formatHeaderTime(const DateTime& dt) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%2.2u:%2.2u:%2.2u", unsigned(dt.hours) % 100u, unsigned(dt.minutes) % 100u,
                  unsigned(dt.seconds) % 100u);
    return buffer;
}
