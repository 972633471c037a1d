/*
 * Swaps the text of a stored message and sends it through the usual saving steps. The message is
 * read, copied and closed; its control lines are then put ahead of the new lines, and the prepared
 * result is written over the same number.
 */
#include "messages/print/body_replace.h"

#include "config/area_table.h"
#include "config/charset/translation.h"
#include "messages/compose/message_change.h"
#include "messages/compose/save_prepare.h"
#include "messages/compose/save_write.h"

namespace {

bool readFailed(SaveContext& context, MsgBase& base, int areaIndex) {
    reportBaseError(context, context.areas[size_t(areaIndex)], base.lastError);
    base.closeMessage();
    return false;
}

}  // namespace

bool saveReplacedBody(SaveContext& context, MsgBase& base, int areaIndex, int number, const EditLines& lines) {
    // An index outside the table returns without a report, because there is no area to name in
    // one.
    if (areaIndex < 0 || size_t(areaIndex) >= context.areas.size()) return false;
    const AreaDef& area = context.areas[size_t(areaIndex)];
    if (base.select(number) != 1 || base.read(ReadText) != 1) return readFailed(context, base, areaIndex);
    MsgHeader message = base.header;
    base.closeMessage();
    // The control lines have to be evaluated before the next call takes some of them away.
    completeFromControlLines(message, context.settings.primaryAddress);
    removeOwnLinesForChange(message, area);
    TextLines text;
    for (const TextLine& line : message.bodyLines)
        if (!line.text.empty() && line.text[0] == '\x01') text.push_back(line);
    message.bodyLines.clear();
    // Names and subject into this system's code page, as the file's text is:
    // saving translates both into the area's set once.
    if (context.charMaps && !message.derived.charset.empty())
        translateIncoming(*context.charMaps, message.derived.charset, message);
    for (const EditLine& line : lines) text.push_back(TextLine{line.text});

    SaveMessage save;
    save.header = message;
    save.targetArea = areaIndex;
    save.composedNew = false;
    save.answered = message.replyTo;
    std::optional<TextLines> prepared = prepareForSaving(context, std::move(text), save);
    if (!prepared) prepared = TextLines{};
    // The message was closed after reading, so it is selected again before it is overwritten.
    if (base.select(number) != 1) return readFailed(context, base, areaIndex);
    return writeMessage(context, save, *prepared, base, message.written, true).written > 0;
}
