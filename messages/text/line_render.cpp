#include "messages/text/line_render.h"

#include <algorithm>
#include <string>

#include "config/settings.h"
#include "foundation/text_utils.h"
#include "messages/text/style_codes.h"

namespace {

// Puts the characters of the line into the row. Under DISPHARDCR blanks and
// the hard line end are shown by their marks only here, so that the search
// and the style codes see the blanks the text has.
class RowWriter {
public:
    RowWriter(std::vector<Cell>& cells, int column, bool hardCr) : cells_(cells), column_(column), hardCr_(hardCr) {}
    void put(unsigned char ch, uint8_t attr) {
        if (hardCr_ && ch == ' ') ch = kHardCrBlank;
        else if (hardCr_ && ch == '\n') ch = kHardCrEnd;
        putCell(ch, attr);
    }
    // A blank that stands for a hidden style marker, never a mark.
    void putBlank(uint8_t attr) { putCell(' ', attr); }

private:
    void putCell(unsigned char ch, uint8_t attr) {
        if (column_ >= 0 && column_ < int(cells_.size())) cells_[size_t(column_)] = makeCell(ch, attr);
        ++column_;
    }
    std::vector<Cell>& cells_;
    int column_;
    bool hardCr_;
};

// The segment cut to the copy limit; without DISPHARDCR it ends at its line feed.
std::string lineCopy(const DisplayLine& line, const LineRenderOptions& o) {
    size_t n = size_t(std::max(line.length, 0));
    n = std::min(n, size_t(std::max(o.copyLimit, 0)));
    std::string copy(line.text, n);
    if (!o.hardCr) {
        const size_t end = copy.find('\n');
        if (end != std::string::npos) copy.resize(end);
    }
    return copy;
}

void drawHighlighted(const std::string& copy, const LineRenderOptions& o, RowWriter& row) {
    const uint8_t window = o.colour(SlotReaderWindow);
    const uint8_t highlight = o.colour(SlotReaderHighlight);
    std::vector<bool> marked(copy.size(), false);
    for (size_t at = 0; at < copy.size();) {
        const size_t found = findNoCase(std::string_view(copy).substr(at), o.searchText);
        if (found == std::string::npos) break;
        const size_t begin = at + found;
        for (size_t i = 0; i < o.searchText.size() && begin + i < copy.size(); ++i) marked[begin + i] = true;
        at = begin + o.searchText.size();
    }
    for (size_t i = 0; i < copy.size(); ++i) row.put((unsigned char)copy[i], marked[i] ? highlight : window);
}

// Normal and quote lines: quote colours switch at each '>' near the start of
// the text (or of the last switch), so "JD> >> text" alternates by level;
// a quote character before it ('"', '\'', '<') ends the switching.
void drawText(const std::string& copy, const DisplayLine& line, const LineRenderOptions& o, RowWriter& row) {
    const uint8_t quoteColours[2] = {o.colour(SlotReaderQuote1st), o.colour(SlotReaderQuote2nd)};
    uint8_t colour = o.colour(SlotReaderWindow);
    if (line.quoteIndent > 0) colour = quoteColours[line.quoteLevel % 2 == 1 ? 0 : 1];
    int switches = 0;
    int sinceSwitch = 0;
    const bool styles = o.styleMode != StyleIgnore;

    for (size_t i = 0; i < copy.size();) {
        if (styles && (i == 0 || copy[i - 1] == ' ')) {
            if (auto run = findStyleRun(copy, i, o.styleCodes, o.styleInvalid)) {
                const uint8_t styled = o.colour(SlotStyleFirst + run->styles - 1);
                for (size_t k = run->begin; k < run->end; ++k) {
                    const bool marker = k < run->textBegin || k >= run->textEnd;
                    if (!marker || o.styleMode == StyleShow) row.put((unsigned char)copy[k], styled);
                    else if (o.styleMode == StyleSpace) row.putBlank(styled);
                }
                sinceSwitch += int(run->end - run->begin);
                i = run->end;
                continue;
            }
        }
        const char c = copy[i];
        ++sinceSwitch;
        if (c == '\'' || c == '<' || c == '"') {
            sinceSwitch = 8;
        } else if (c == '>' && sinceSwitch < 8) {
            colour = quoteColours[switches % 2];
            ++switches;
            sinceSwitch = 0;
        }
        row.put((unsigned char)c, colour);
        ++i;
    }
}

}  // namespace

std::vector<Cell> renderDisplayLine(const DisplayLine* line, const LineRenderOptions& o) {
    std::vector<Cell> cells(size_t(std::max(o.rowWidth, 0)), makeCell(' ', o.colour(SlotReaderWindow)));
    if (!line || !line->text) return cells;
    const std::string copy = lineCopy(*line, o);
    RowWriter row(cells, o.indent + line->quoteIndent, o.hardCr);
    if (!o.searchText.empty() && findNoCase(copy, o.searchText) != std::string::npos) {
        drawHighlighted(copy, o, row);
    } else if (line->kind == LineHidden || line->kind == LineKludge) {
        const uint8_t attr = o.colour(line->kind == LineHidden ? SlotReaderHidden : SlotReaderKludge);
        for (char c : copy) row.put((unsigned char)c, attr);
    } else {
        drawText(copy, *line, o, row);
    }
    return cells;
}
