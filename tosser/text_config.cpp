/*
 * Reads text configurations line by line and collects the areas found in them.
 * forEachTextConfigLine passes usable lines to a callback, which can split them with configWords,
 * derive groups with groupKeyOf and gather areas in an ImportedAreas. Nothing reaches the
 * context's area table until addTo is called, so that call belongs after the last add.
 */
#include "tosser/text_config.h"

#include "foundation/line_reader.h"
#include "foundation/text_utils.h"

namespace {

// Bytes from 0x80 up are accepted as national characters; the unsigned loop variable keeps them
// from comparing as negative.
bool hasBinaryBytes(const std::string& line) {
    for (unsigned char c : line)
        if (c < 0x20 && c != '\t') return true;
    return false;
}

std::string excerpt(const std::string& line) { return cutTo(line, 40); }

}  // namespace

bool forEachTextConfigLine(const std::string& file, ImportContext& context,
                           const std::function<void(const std::string&, unsigned)>& onLine) {
    LineReader reader(file, kTextConfigLineLimit);
    if (!reader.isOpen()) {
        context.report(MsgCannotRead, {file});
        return false;
    }
    bool reported = false;
    std::string line;
    bool tooLong = false;
    while (reader.nextWhole(line, tooLong)) {
        if (tooLong || hasBinaryBytes(line)) {
            if (!reported) context.reportBadLine(file, excerpt(line), reader.lineNumber());
            reported = true;
            continue;
        }
        onLine(line, reader.lineNumber());
    }
    return true;
}

std::vector<std::string> configWords(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) break;
        std::string word;
        // A quote counts only at the start of a word: ab"c d" splits into ab"c and d". An empty
        // pair of quotes gives an empty word, and a missing closing quote takes the rest of the
        // line.
        if (line[i] == '"') {
            const size_t end = line.find('"', i + 1);
            word = line.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
            i = end == std::string::npos ? line.size() : end + 1;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t') word.push_back(line[i++]);
        }
        words.push_back(std::move(word));
    }
    return words;
}

int16_t groupKeyOf(const std::string& name) {
    std::string_view text = skipBlanks(name);
    if (text.empty()) return 'A';
    // The step through uint8_t keeps characters from 0x80 up positive in the 16-bit key.
    return int16_t(uint8_t(upperAscii(text[0])));
}

void ImportedAreas::add(AreaDef area) {
    // Only the first netmail area is set apart; later ones keep their place among the others.
    if (area.kind() == KindNet && !netmail_) netmail_ = std::move(area);
    else areas_.push_back(std::move(area));
}

void ImportedAreas::addTo(ImportContext& context) {
    if (netmail_) context.addArea(std::move(*netmail_));
    for (AreaDef& area : areas_) context.addArea(std::move(area));
    // The areas have been moved out, so the members are emptied and a second call adds nothing.
    netmail_.reset();
    areas_.clear();
}
