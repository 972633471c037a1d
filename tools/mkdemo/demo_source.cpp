/*
 * Parses the text of one message file into a DemoAreaSource in a single pass over its lines. The
 * parser moves through three states: before the first message, in a message's header lines, and in
 * its body. Header lines fill the newest entry of the message list, and that entry is checked for
 * its required fields when the next message begins or the text ends. The first error ends the run
 * and leaves the file name and a line number in the error string.
 */
#include "tools/mkdemo/demo_source.h"

#include <cstdio>

#include "foundation/text_utils.h"

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// "Name, address": the address is what follows the last comma.
void splitNameAddress(std::string_view value, std::string& name, std::string& address) {
    // Cutting at the last comma lets a name hold commas of its own: "Doe, John, 1:2/3" gives the
    // name "Doe, John" and the address "1:2/3".
    size_t comma = value.rfind(',');
    if (comma == std::string_view::npos) {
        name = std::string(trim(value));
        address.clear();
        return;
    }
    name = std::string(trim(value.substr(0, comma)));
    address = std::string(trim(value.substr(comma + 1)));
}

// Reads exactly the given number of digits. On failure pos and out keep their values; on success
// pos stands behind the last digit, ready for expect.
bool readNumber(std::string_view text, size_t& pos, size_t digits, int& out) {
    if (pos + digits > text.size()) return false;
    int value = 0;
    for (size_t i = 0; i < digits; ++i) {
        char c = text[pos + i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    pos += digits;
    out = value;
    return true;
}

bool expect(std::string_view text, size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != c) return false;
    ++pos;
    return true;
}

class Parser {
public:
    Parser(std::string_view text, const std::string& name, std::string& error)
        : text_(text), name_(name), error_(error) {}

    std::optional<DemoAreaSource> run() {
        DemoMessage* message = nullptr;
        bool inHeader = false;
        while (nextLine()) {
            std::string_view line = line_;
            if (startsWith(line, "@message")) {
                // The finished message must be checked before push_back below, which may move the
                // list's elements and leave this pointer dangling.
                if (message && !finishMessage(*message)) return std::nullopt;
                std::string id(trim(line.substr(8)));
                if (id.empty()) return fail("@message without an id");
                // Looked up before the new entry is added, so a hit is a real duplicate. Replies
                // and @lastread rely on ids being unique.
                if (source_.find(id) >= 0) return fail("second message with the id " + id);
                source_.messages.push_back(DemoMessage{});
                message = &source_.messages.back();
                message->id = id;
                message->sourceLine = lineNumber_;
                inHeader = true;
                continue;
            }
            // Once a message has begun this branch is not entered again, so a later line starting
            // with # or @lastread is taken as header or body text.
            if (!message) {
                std::string_view t = trim(line);
                if (t.empty() || t.front() == '#') continue;
                if (startsWith(t, "@lastread")) {
                    source_.lastReadId = std::string(trim(t.substr(9)));
                    // The id can be checked only after all messages are read, so its line is kept
                    // for the error text.
                    lastReadLine_ = lineNumber_;
                    continue;
                }
                return fail("text outside a message");
            }
            if (inHeader) {
                // The first blank line ends the header and is not part of the body; blank lines
                // after it are.
                if (trim(line).empty()) {
                    inHeader = false;
                    continue;
                }
                if (!headerLine(*message, line)) return std::nullopt;
                continue;
            }
            // Drops only the carriage return of a CRLF file; trailing spaces stay. For an empty
            // line the search gives npos, and adding 1 wraps it to length 0.
            message->body.emplace_back(line.substr(0, line.find_last_not_of('\r') + 1));
        }
        if (message && !finishMessage(*message)) return std::nullopt;
        if (!source_.lastReadId.empty() && source_.find(source_.lastReadId) < 0) {
            lineNumber_ = lastReadLine_;
            return fail("@lastread names no message: " + source_.lastReadId);
        }
        return std::move(source_);
    }

private:
    // Sets line_ to the next line without its newline. A last line without a newline still counts,
    // while a newline at the very end of the text adds no empty line.
    bool nextLine() {
        if (pos_ >= text_.size()) return false;
        size_t end = text_.find('\n', pos_);
        if (end == std::string_view::npos) end = text_.size();
        line_ = text_.substr(pos_, end - pos_);
        pos_ = end + 1;
        ++lineNumber_;
        return true;
    }

    // Returns nullopt so that run can report and leave in one statement; headerLine ignores the
    // value and returns false itself.
    std::nullopt_t fail(const std::string& what) {
        error_ = name_ + ":" + std::to_string(lineNumber_) + ": " + what;
        return std::nullopt;
    }

    // Splits at the first colon and stores the value in m. A repeated key replaces the earlier
    // value, except Kludge and Rfc, which collect their lines in order.
    bool headerLine(DemoMessage& m, std::string_view line) {
        size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            fail("header line without a colon");
            return false;
        }
        std::string key(trim(line.substr(0, colon)));
        std::string_view value = trim(line.substr(colon + 1));
        if (equalsNoCase(key, "From")) {
            splitNameAddress(value, m.from, m.fromAddress);
        } else if (equalsNoCase(key, "To")) {
            splitNameAddress(value, m.to, m.toAddress);
        } else if (equalsNoCase(key, "Subject")) {
            m.subject = std::string(value);
        } else if (equalsNoCase(key, "Date")) {
            auto date = parseDemoDate(value);
            if (!date) {
                fail("bad date: " + std::string(value));
                return false;
            }
            m.written = *date;
        } else if (equalsNoCase(key, "Attr")) {
            m.attributes = std::string(value);
        } else if (equalsNoCase(key, "Charset")) {
            m.charset = std::string(value);
        } else if (equalsNoCase(key, "Reply")) {
            m.parentId = std::string(value);
            // The current message is already in the list, so find would accept its own id; hence
            // the second test. Whatever else is found stands earlier, and writeDemoArea needs that
            // order because it looks up the parent's MSGID while writing the answer.
            if (source_.find(m.parentId) < 0 || m.parentId == m.id) {
                fail("Reply names no earlier message: " + m.parentId);
                return false;
            }
        } else if (equalsNoCase(key, "Read")) {
            m.read = equalsNoCase(value, "yes");
        } else if (equalsNoCase(key, "Msgid")) {
            m.noMsgId = equalsNoCase(value, "none");
        } else if (equalsNoCase(key, "Kludge")) {
            // Everything after "Kludge:" is the line, its own colons included.
            m.kludges.emplace_back(trim(line.substr(colon + 1)));
        } else if (equalsNoCase(key, "Rfc")) {
            m.rfcLines.emplace_back(trim(line.substr(colon + 1)));
        } else {
            fail("unknown header line: " + key);
            return false;
        }
        return true;
    }

    bool finishMessage(DemoMessage& m) {
        while (!m.body.empty() && trim(m.body.back()).empty()) m.body.pop_back();
        // Names the first missing field only. Year 0 can stand for "no date" because parseDemoDate
        // yields years from 80 (1980) upwards.
        const char* missing = m.from.empty() ? "From" : m.to.empty() ? "To" : m.subject.empty() ? "Subject"
                              : m.written.year == 0 ? "Date" : nullptr;
        if (missing) {
            // Uses the line where the message began, since lineNumber_ has already reached the
            // next message or the end of the text.
            error_ = name_ + ":" + std::to_string(m.sourceLine) + ": message " + m.id + " has no " + missing;
            return false;
        }
        return true;
    }

    std::string_view text_;
    const std::string& name_;
    std::string& error_;
    size_t pos_ = 0;
    int lineNumber_ = 0;
    int lastReadLine_ = 0;
    std::string_view line_;
    DemoAreaSource source_;
};

}  // namespace

int DemoAreaSource::find(std::string_view id) const {
    for (size_t i = 0; i < messages.size(); ++i)
        if (messages[i].id == id) return int(i);
    return -1;
}

std::optional<DateTime> parseDemoDate(std::string_view text) {
    size_t pos = 0;
    int year, month, day, hours, minutes, seconds = 0;
    if (!readNumber(text, pos, 4, year) || !expect(text, pos, '-') || !readNumber(text, pos, 2, month) ||
        !expect(text, pos, '-') || !readNumber(text, pos, 2, day) || !expect(text, pos, ' ') ||
        !readNumber(text, pos, 2, hours) || !expect(text, pos, ':') || !readNumber(text, pos, 2, minutes))
        return std::nullopt;
    // Seconds may be left out and are then 0, but once anything follows the minutes it must be a
    // colon and two digits.
    if (pos < text.size() && (!expect(text, pos, ':') || !readNumber(text, pos, 2, seconds)))
        return std::nullopt;
    if (pos != text.size()) return std::nullopt;
    // The bases keep years from 1980 (packed dates) to 2106 (JAM's unsigned seconds).
    if (year < 1980 || year > 2099 || month < 1 || month > 12 || day < 1 || day > 31 || hours > 23 ||
        minutes > 59 || seconds > 59)
        return std::nullopt;
    DateTime dt;
    // DateTime counts years from 1900 and months from 0, so 1995-07-04 becomes year 95, month 6,
    // day 4.
    dt.year = year - 1900;
    dt.month = month - 1;
    dt.day = day;
    dt.hours = hours;
    dt.minutes = minutes;
    dt.seconds = seconds;
    return dt;
}

std::optional<DemoAreaSource> parseDemoSource(std::string_view text, const std::string& name,
                                              std::string& error) {
    return Parser(text, name, error).run();
}
