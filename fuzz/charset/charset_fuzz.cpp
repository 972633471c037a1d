// Map files and messages from elsewhere: a map file image of any content,
// then a CHRS value and a message, translated in both directions.
//
// Input: byte 0 picks the code page, bytes 1-2 the length of the map file
// image that follows; the rest is lines: CHRS value, sender, recipient,
// subject, then the text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <list>
#include <string>
#include <string_view>

#include "config/charset/char_maps.h"
#include "config/charset/translation.h"

namespace {

struct Line {
    std::string text;
};
struct Message {
    std::string from, to, subject;
    std::list<Line> bodyLines;
};

std::string_view nextLine(std::string_view& rest) {
    size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    return line;
}

// A limited field never grows past its limit (a longer one never grows at all).
void checkLimit(const std::string& before, const std::string& after, size_t limit) {
    size_t bound = before.size() > limit ? before.size() : limit;
    if (after.size() > bound) std::abort();
}

void translateBoth(const CharMaps& maps, std::string_view chrs, const Message& original) {
    Message in = original;
    translateIncoming(maps, chrs, in);
    checkLimit(original.from, in.from, kTranslateNameLimit);
    checkLimit(original.to, in.to, kTranslateNameLimit);
    checkLimit(original.subject, in.subject, kTranslateSubjectLimit);
    auto line = original.bodyLines.begin();
    for (const Line& translated : in.bodyLines) {
        if (!line->text.empty() && line->text[0] == '\x01' && translated.text != line->text) std::abort();
        if (translated.text.size() > 2 * line->text.size()) std::abort();
        ++line;
    }
    Message out = original;
    std::string value;
    translateOutgoing(maps, chrs, value, out);
    checkLimit(original.subject, out.subject, kTranslateSubjectLimit);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    static const int kPages[] = {437, 850, 866, 1251};
    CharMaps maps;
    maps.codePage = kPages[data[0] % 4];
    size_t imageSize = size_t(data[1]) | size_t(data[2]) << 8;
    std::string_view rest(reinterpret_cast<const char*>(data) + 3, size - 3);
    if (imageSize > rest.size()) imageSize = rest.size();
    std::string_view image = rest.substr(0, imageSize);
    rest = rest.substr(imageSize);
    if (parseMapFile(image, maps.readLevel1, maps.readLevel2)) {
        maps.writeLevel1 = maps.readLevel1;
        maps.writeLevel2 = maps.readLevel2;
    }
    // The map names double as set names for writing.
    for (CharMap& map : maps.writeLevel1) map.targetName = map.sourceName;
    for (CharMap& map : maps.writeLevel2) map.targetName = map.sourceName;

    std::string chrs(nextLine(rest));
    Message message;
    message.from = std::string(nextLine(rest));
    message.to = std::string(nextLine(rest));
    message.subject = std::string(nextLine(rest));
    while (!rest.empty()) message.bodyLines.push_back({std::string(nextLine(rest)) + "\n"});
    translateBoth(maps, chrs, message);
    translateBoth(maps, "UTF-8", message);
    return 0;
}
