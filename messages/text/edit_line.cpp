/*
 * Converts message bodies to editable lines and back; quote flags are computed on the way in, and
 * only the text survives the way out.
 */
#include "messages/text/edit_line.h"

#include "messages/text/quote_rules.h"

EditLine makeEditLine(std::string text) {
    EditLine line;
    // Tested before the move below, which gives the text away.
    line.isQuote = isQuoteLine(text);
    line.text = std::move(text);
    return line;
}

EditLines toEditLines(const TextLines& lines) {
    EditLines out;
    for (const TextLine& line : lines) out.push_back(makeEditLine(line.text));
    return out;
}

TextLines toTextLines(const EditLines& lines) {
    TextLines out;
    for (const EditLine& line : lines) out.push_back(TextLine{line.text});
    return out;
}
