/*
 * Builds the RFC-822 texts for e-mail and news areas. areaEmailAddress supplies the address for
 * both the From line and the Message-ID, so the two agree for one area and one settings record.
 * The caller makes the id with rfcMessageIdText and hands it to rfcHeaderLines, which returns the
 * finished block as a separate list instead of changing the message text. prependGatewayTo, in
 * contrast, edits the text it is given.
 */
#include "messages/compose/rfc_header.h"

#include <cstdio>
#include <cstdlib>

#include "config/area_settings.h"
#include "config/settings.h"
#include "messages/compose/control_line_builder.h"

namespace {

constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Day of the week (0 = Sunday) of a civil date, by counting days from
// 1 March of year 0 so that leap days fall at the end of a year.
int weekday(int year, int month, int day) {
    // January and February count as months 10 and 11 of the year before. For 1 January 2000, year
    // becomes 1999, era 4, yearOfEra 399, dayOfYear 306 and dayOfEra 146037; days is then 10957,
    // which leaves 2 modulo 7, and adding 4 gives 6, Saturday.
    if (month < 3) --year;
    const int era = (year >= 0 ? year : year - 399) / 400;
    const int yearOfEra = year - era * 400;
    const int shifted = (month + 9) % 12;
    const int dayOfYear = (153 * shifted + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    const long days = long(era) * 146097 + dayOfEra - 719468;  // days since 1970-01-01, a Thursday
    // Adding 7 keeps the remainder from being negative for dates before 1970.
    return int(((days % 7) + 7 + 4) % 7);
}

}  // namespace

std::string areaEmailAddress(const AreaDef& area, const Settings& settings) {
    const AreaSettings& s = areaSettingsOf(area, settings);
    if (s.rfcAddress && !s.rfcAddress->empty()) return *s.rfcAddress;
    if (!settings.internetAddresses.empty()) return settings.internetAddresses.front();
    return "(invalid email address)";
}

std::string rfcMessageIdText(uint32_t serial, const AreaDef& area, const Settings& settings) {
    return "<Lectern." + std::to_string(serial) + "." + areaEmailAddress(area, settings) + ">";
}

std::string rfcDate(const DateTime& written, int32_t timeZoneOffset) {
    // Months are 0-based and years count from 1900 here. A month out of range becomes January, so
    // that kMonths is not read past its ends.
    const int month = written.month >= 0 && written.month < 12 ? written.month : 0;
    const int day = weekday(written.year + 1900, month + 1, written.day);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s, %2.2u %s %2.2u %2.2u:%2.2u:%2.2u %s", kWeekdays[day],
                  unsigned(written.day) % 100, kMonths[month], unsigned(written.year % 100),
                  unsigned(written.hours) % 100, unsigned(written.minutes) % 100, unsigned(written.seconds) % 100,
                  timeZoneText(timeZoneOffset).c_str());
    return buffer;
}

TextLines rfcHeaderLines(const AreaDef& area, const Settings& settings, const MsgHeader& header,
                         const std::string& messageId) {
    const AreaSettings& s = areaSettingsOf(area, settings);
    TextLines lines;
    auto add = [&](std::string text) { lines.push_back(TextLine{std::move(text)}); };
    add("From: " + areaEmailAddress(area, settings) + " (" + header.from + ")\n");
    add("Newsgroups: " + area.tag + "\n");
    add("Date: " + rfcDate(header.written, settings.timeZoneOffset) + "\n");
    add("Message-ID: " + messageId + "\n");
    // A References line without any ids is left out altogether.
    if (!header.derived.references.empty()) {
        std::string line = "References:";
        for (const std::string& reference : header.derived.references) line += " " + reference;
        add(line + "\n");
    }
    if (s.rfcOrganization && !s.rfcOrganization->empty()) add("Organization: " + *s.rfcOrganization + "\n");
    // The second line feed forms the empty line that ends the header, so this must stay the last
    // line added.
    add(std::string("X-Newsreader: ") + kLongProductId + "\n\n");
    return lines;
}

void prependGatewayTo(TextLines& text, std::string_view internetAddress) {
    const std::string line = "To: " + std::string(internetAddress) + "\n";
    if (!text.empty() && text.front().text == line) return;
    // Pushed in reverse: the empty line first, then the "To:" line in front of it.
    text.push_front(TextLine{"\n"});
    text.push_front(TextLine{line});
}
