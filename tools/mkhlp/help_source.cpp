/*
 * Turns help source text into topics with their links, in one pass over the lines and a second
 * over the links. Text lines go to the topic opened last, and each well-formed link is stored with
 * an empty target and queued. Only after the last line are the queued targets looked up, so a
 * topic may link to one defined further down. Errors are collected, not thrown, and reading goes
 * on, so one run can report several. The caller must check the error list before it uses the
 * topics.
 */
#include "tools/mkhlp/help_source.h"

#include <map>
#include <sstream>

#include "foundation/text_utils.h"

namespace {

// A link waiting for its target. It holds indexes, not pointers, because both vectors may still
// grow and move their elements.
struct PendingLink {
    size_t topic;   // index into the topics
    size_t link;    // index into its links
    std::string target;
    unsigned line;
};

class Compiler {
public:
    explicit Compiler(std::string fileName) : file_(std::move(fileName)) {}

    // Can run once per object: the result is moved out at the end and the name tables are not
    // reset.
    HelpSource run(const std::string& text) {
        std::istringstream in(text);
        std::string line;
        unsigned number = 0;
        while (std::getline(in, line)) {
            ++number;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // Comment lines are dropped after counting, so the line numbers in errors still match
            // the source.
            if (line.rfind("@#", 0) == 0) continue;
            if (line.rfind("@topic", 0) == 0) startTopic(line, number);
            else if (!out_.topics.empty()) addLine(line, number);
            else if (!trimRightView(line).empty()) error(number, "text before the first @topic");
        }
        finishTopic();
        resolveLinks();
        return std::move(out_);
    }

private:
    void error(unsigned line, std::string message) { out_.errors.push_back({file_, line, std::move(message)}); }

    // Closes the topic before this one, then opens the new one. A malformed header opens nothing;
    // a repeated number or name is reported but the topic is still added, and the later entry
    // replaces the earlier in the tables.
    void startTopic(const std::string& line, unsigned number) {
        finishTopic();
        std::vector<std::string> words = splitArguments(line, 4);
        const long topicNumber = words.size() >= 2 ? parseLong(words[1]) : 0;
        if (words.size() != 3 || topicNumber <= 0 || topicNumber > 0xFFFF) {
            error(number, "expected \"@topic <number> <name>\"");
            return;
        }
        if (numbers_.count(topicNumber)) error(number, "topic " + words[1] + " is given twice");
        if (names_.count(words[2])) error(number, "topic name " + words[2] + " is given twice");
        numbers_[topicNumber] = number;
        names_[words[2]] = uint16_t(topicNumber);
        HelpTopic topic;
        topic.number = uint16_t(topicNumber);
        topicHasLines_ = false;
        out_.topics.push_back(std::move(topic));
    }

    // Trims blank lines and spaces from the end of the last topic. It runs before each new header
    // and once after the last line, and does nothing while there are no topics.
    void finishTopic() {
        if (out_.topics.empty()) return;
        std::string& text = out_.topics.back().text;
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
        if (text.size() > 0xFFFF) error(0, "topic " + std::to_string(out_.topics.back().number) + " is too long");
    }

    void addLine(const std::string& line, unsigned number) {
        HelpTopic& topic = out_.topics.back();
        // The newline goes before a line, not after it. The flag covers a topic that starts with a
        // blank line, where the text is still empty: the lines "" and "A" give "\nA".
        if (!topic.text.empty() || topicHasLines_) topic.text += '\n';
        topicHasLines_ = true;
        for (size_t i = 0; i < line.size();) {
            if (line[i] != '{') {
                topic.text += line[i++];
                continue;
            }
            if (i + 1 < line.size() && line[i + 1] == '{') {
                topic.text += '{';
                i += 2;
                continue;
            }
            // The first "}" ends the brace, so link text cannot contain one and a brace cannot
            // span lines. A "}" outside a brace is plain text.
            const size_t close = line.find('}', i);
            if (close == std::string::npos) {
                error(number, "a \"{\" without \"}\"");
                topic.text += line.substr(i);
                break;
            }
            brace(topic, line.substr(i + 1, close - i - 1), number);
            i = close + 1;
        }
    }

    void brace(HelpTopic& topic, const std::string& inside, unsigned number) {
        if (inside.rfind("keys ", 0) == 0) {
            std::vector<std::string> words = splitArguments(inside, 4);
            const long width = words.size() == 3 ? parseLong(words[2]) : 0;
            // The name must leave one column of the width free: width 14 takes a name of up to 13
            // characters, and shorter ones are padded to 13.
            if (width < 2 || int(words[1].size()) > width - 1) {
                error(number, "expected \"{keys <command> <width>}\" with room for the name");
                return;
            }
            std::string name = words[1];
            name.resize(size_t(width) - 1, ' ');
            topic.text += kCommandMarker + name + kCommandMarker;
            return;
        }
        const size_t bar = inside.find('|');
        if (bar == std::string::npos || bar == 0 || bar + 1 == inside.size()) {
            error(number, "expected \"{target|text}\" or \"{keys <command> <width>}\"");
            return;
        }
        HelpLink link;
        // The offset is taken before the visible text is appended, so it points at its first byte.
        // For "{reader|the reader}" the inside is 17 bytes with the bar at 6, so the length is 17
        // - 6 - 1 = 10.
        link.offset = uint16_t(topic.text.size());
        link.length = uint16_t(inside.size() - bar - 1);
        topic.text += inside.substr(bar + 1);
        topic.links.push_back(link);
        pending_.push_back({out_.topics.size() - 1, topic.links.size() - 1, inside.substr(0, bar), number});
    }

    void resolveLinks() {
        for (const PendingLink& p : pending_) {
            uint16_t target = 0;
            // Names are tried before numbers, so a topic named with digits wins over the topic of
            // that number. An unknown target stays 0, which no topic can have.
            auto byName = names_.find(p.target);
            if (byName != names_.end()) target = byName->second;
            else if (long n = parseLong(p.target); n > 0 && numbers_.count(n)) target = uint16_t(n);
            else error(p.line, "link to unknown topic " + p.target);
            out_.topics[p.topic].links[p.link].target = target;
        }
    }

    std::string file_;
    HelpSource out_;
    std::map<long, unsigned> numbers_;
    std::map<std::string, uint16_t> names_;
    std::vector<PendingLink> pending_;
    bool topicHasLines_ = false;
};

}  // namespace

HelpSource compileHelpSource(const std::string& text, const std::string& fileName) {
    return Compiler(fileName).run(text);
}
