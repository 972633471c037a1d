/*
 * Reads the recipients of carbon copies from text and writes the notes that name them in a
 * message. A list is split at commas; each part is either one recipient or the name of a file with
 * one recipient per line. Both go through the same parser, and parts it refuses are left out
 * without a message. The notes are then made from the collected list in one of several forms,
 * without hidden recipients.
 */
#include "messages/compose/carbon_copies.h"

#include "foundation/line_reader.h"
#include "foundation/text_utils.h"

namespace {

constexpr size_t kRecipientFileLineLimit = 256;

std::string_view trimmed(std::string_view text) { return trimRightView(skipBlanks(text)); }

// A word that is an FTN address: a digit first, then the digits and signs of
// zone:net/node.point, with a net/node part; "@domain" may follow.
bool isAddressWord(std::string_view word) {
    if (word.empty() || word[0] < '0' || word[0] > '9') return false;
    const size_t at = word.find('@');
    const std::string_view number = word.substr(0, at);
    // The slash tells an address from a plain number: "2:240/1.5" passes, "1999" does not.
    if (number.find('/') == std::string_view::npos) return false;
    for (char c : number)
        if (!((c >= '0' && c <= '9') || c == ':' || c == '/' || c == '.')) return false;
    return true;
}

void addRecipientLine(std::string_view part, const FtnAddress& reference, std::vector<SaveRecipient>& list) {
    SaveRecipient recipient;
    if (parseCcRecipient(part, reference, recipient)) list.push_back(std::move(recipient));
}

void addRecipientFile(std::string_view name, const FtnAddress& reference, std::vector<SaveRecipient>& list) {
    LineReader reader(std::string(trimmed(name)), kRecipientFileLineLimit);
    std::string line;
    while (reader.next(line)) {
        // A semicolon starts a remark that runs to the line's end. Lines go straight to the
        // recipient parser, so commas do not divide them and they cannot name another file.
        const std::string_view content = std::string_view(line).substr(0, line.find(';'));
        if (!trimmed(content).empty()) addRecipientLine(content, reference, list);
    }
}

}  // namespace

bool isCcLine(std::string_view line) { return line.size() >= 3 && equalsNoCase(line.substr(0, 3), "CC:"); }

// Accepts "name address" or "name # address", with a leading '#' for a hidden copy. "#John Doe
// 2:240/1.5" gives the hidden recipient John Doe at 2:240/1.5. On false, out has been reset and
// may already carry the hidden mark, so it should not be used.
bool parseCcRecipient(std::string_view part, const FtnAddress& reference, SaveRecipient& out) {
    std::string_view text = trimmed(part);
    out = SaveRecipient{};
    if (!text.empty() && text[0] == '#') {
        out.hidden = true;
        text = skipBlanks(text.substr(1));
    }
    size_t addressStart = text.find('#');
    size_t nameEnd = addressStart;
    if (addressStart != std::string_view::npos) {
        // An explicit '#' ends the name and is itself skipped; the address begins after it.
        ++addressStart;
    } else {
        // The first blank-separated word that is an address.
        size_t pos = 0;
        while (pos < text.size()) {
            while (pos < text.size() && text[pos] == ' ') ++pos;
            size_t end = text.find(' ', pos);
            if (end == std::string_view::npos) end = text.size();
            if (end > pos && isAddressWord(text.substr(pos, end - pos))) {
                addressStart = nameEnd = pos;
                break;
            }
            pos = end;
        }
    }
    if (addressStart == std::string_view::npos) return false;
    const std::string_view name = trimmed(text.substr(0, nameEnd));
    std::string_view address = trimmed(text.substr(addressStart));
    // Words after the address are ignored.
    address = address.substr(0, address.find(' '));
    if (name.empty() || !isAddressWord(address)) return false;
    out.name = cutTo(name, kNameLimit);
    out.address = parseFullAddress(address, reference);
    // An address written without "@domain" belongs to the reference's domain.
    if (address.find('@') == std::string_view::npos) out.address.domain = reference.domain;
    return true;
}

void addCcRecipients(std::string_view text, const FtnAddress& reference, std::vector<SaveRecipient>& list) {
    size_t start = 0;
    // After the last part, start becomes size + 1 and ends the loop. A trailing comma only adds an
    // empty part, which is skipped.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string_view::npos) comma = text.size();
        const std::string_view part = skipBlanks(text.substr(start, comma - start));
        if (!part.empty() && (part[0] == '<' || part[0] == '@')) addRecipientFile(part.substr(1), reference, list);
        else if (!trimmed(part).empty()) addRecipientLine(part, reference, list);
        start = comma + 1;
    }
}

TextLines ccNoteLines(int mode, const std::vector<SaveRecipient>& recipients, int margin) {
    TextLines lines;
    if (mode == CcOneList) {
        std::string line;
        // The first entry of the list is never noted, here or in the other forms.
        for (size_t i = 1; i < recipients.size(); ++i) {
            if (recipients[i].hidden) continue;
            const std::string& name = recipients[i].name;
            if (line.empty()) {
                line = "CC: " + name;
            } else if (int(line.size() + 2 + name.size()) > margin) {
                lines.push_back(TextLine{line + "\n"});
                line = "CC: " + name;
            } else {
                line += ", " + name;
            }
        }
        if (!line.empty()) lines.push_back(TextLine{line + "\n"});
    } else if (mode == CcKludgeLines || mode == CcLinePerCopy) {
        // The control byte stays in a literal of its own: in "\x01CC: " both letters would be read
        // as hex digits of the escape.
        const std::string prefix = mode == CcKludgeLines ? "\x01" : "";
        for (size_t i = 1; i < recipients.size(); ++i)
            if (!recipients[i].hidden)
                lines.push_back(TextLine{prefix + "CC: " + recipients[i].name + " " +
                                         formatAddressDomain(recipients[i].address) + "\n"});
    }
    return lines;
}
