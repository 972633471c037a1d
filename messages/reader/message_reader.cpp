/*
 * Loads one message from the base into a private copy, lays it out as display lines, and walks the
 * area for the next message worth showing. Loading has a fixed order: select, read, keep the
 * stored header, prepare the body, copy, lay out, mark read, close. Display lines point into the
 * body of the current copy, so each layout is valid only with that body; rewrapping therefore
 * remembers the top line as a position in the body and looks it up again in the new layout.
 */
#include "messages/reader/message_reader.h"

#include <functional>
#include <map>
#include <optional>

#include "messages/text/rot13.h"
#include "messages/reader/twit_rules.h"
#include "msgbase/control_lines.h"

int markMessageRead(MsgBase& base, MsgHeader stored, const Settings& settings, MsgHeader& shown) {
    ++stored.timesRead;
    if (!hasAttribute(stored, AttrReceived)) {
        const bool mine =
            !hasAttribute(stored, AttrLocal) && isOwnIdentity(settings, std::string_view(stored.to), nullptr);
        setAttribute(stored, AttrReceived, mine);
    }
    const int result = rewriteMessageHeader(base, stored);
    setAttribute(shown, AttrReceived, hasAttribute(stored, AttrReceived));
    return result;
}

MessageReader::MessageReader(MsgBase* base, AreaDef* area, Settings& settings, const CharMaps* maps)
    : base_(base), area_(area), settings_(settings), maps_(maps) {}

void MessageReader::setBase(MsgBase* base, AreaDef* area) {
    // The current message and its number belong to the old base, so they go before the pointers
    // change.
    clearCurrent();
    base_ = base;
    area_ = area;
}

void MessageReader::clearCurrent() {
    // The layout goes first, because its lines point into the body that the next step frees.
    layout_ = DisplayLayout{};
    current_.reset();
    shownArea_.clear();
    topLine = 0;
    bodyVisible = false;
}

bool MessageReader::loadMessage(int number) {
    clearCurrent();
    const int highest = base_->count();
    // On an empty base any positive number becomes 0 here and 1 below, and select(1) then decides.
    if (number > highest) number = highest;
    if (number < 1) number = 1;
    if (!base_->select(number)) return false;

    MsgHeader& h = base_->header;
    // A failed read still makes the message current, with its error code and no text, and it is
    // not marked read.
    if (!base_->read(ReadText | ReadReplyChain)) {
        h.readError = base_->lastError;
        h.relNumber = number;
        h.bodyLines.clear();
        current_.emplace(h);
        base_->closeMessage();
        return true;
    }
    h.readError = 0;
    // The header as stored (without its text), for marking the message read.
    TextLines text = std::move(h.bodyLines);
    MsgHeader stored = h;
    h.bodyLines = std::move(text);
    bodyVisible = ::twitAction(view(), base_->areaKind, h) != TwitBlank;

    BodyContext context{settings_, view(), base_->areaKind, maps_};
    prepareBody(h, context, shownArea_);

    // Moving the body out keeps the header copy cheap. The layout must follow the move, since it
    // points into the body that current_ finally owns.
    TextLines body = std::move(h.bodyLines);
    h.bodyLines.clear();
    current_.emplace(h);
    current_->bodyLines = std::move(body);
    relayout();
    if (rot13) applyRot13Once();

    if (markRead) markMessageRead(*base_, std::move(stored), settings_, *current_);
    base_->closeMessage();
    return true;
}

void MessageReader::relayout() {
    if (!current_) {
        layout_ = DisplayLayout{};
        return;
    }
    const size_t width = readerWrapWidth(view(), paneColumns_);
    layout_ = buildDisplayLines(current_->bodyLines, settings_, width, paneRows_);
    current_->toHash = layout_.quotePercent;
    if (topLine > layout_.maxTop) topLine = layout_.maxTop;
}

namespace {

// Where display lines start in the body: the body line and the offset in it.
struct BodyPosition {
    size_t line = 0;
    size_t offset = 0;
    bool operator>(const BodyPosition& other) const {
        return line != other.line ? line > other.line : offset > other.offset;
    }
};

class BodyPositions {
public:
    explicit BodyPositions(const TextLines& body) {
        size_t index = 0;
        for (const TextLine& line : body) starts_.emplace(line.text.data(), Line{index++, line.text.size()});
    }
    std::optional<BodyPosition> of(const char* at) const {
        if (!at) return std::nullopt;
        // The last line starting at or before the pointer is the only candidate. With starts 1000
        // (size 20) and 1040, 1015 gives offset 15, while 1030 lies past the end and gives
        // nothing.
        auto it = starts_.upper_bound(at);
        if (it == starts_.begin()) return std::nullopt;
        --it;
        const size_t offset = size_t(at - it->first);
        if (offset > it->second.size) return std::nullopt;
        return BodyPosition{it->second.index, offset};
    }

private:
    struct Line {
        size_t index;
        size_t size;
    };
    // std::less orders pointers into unrelated buffers, which a plain < does not guarantee.
    std::map<const char*, Line, std::less<const char*>> starts_;
};

}  // namespace

void MessageReader::rewrap() {
    std::optional<BodyPosition> top;
    if (current_ && topLine >= 0 && topLine < int(layout_.lines.size()))
        top = BodyPositions(current_->bodyLines).of(layout_.lines[size_t(topLine)].text);
    relayout();
    if (!top || !current_) return;
    // The lines are built again from the same body, which may not have kept
    // its buffers: positions, not pointers, carry the top line across.
    const BodyPositions positions(current_->bodyLines);
    int found = -1;
    for (int i = 0; i < int(layout_.lines.size()); ++i) {
        const std::optional<BodyPosition> at = positions.of(layout_.lines[size_t(i)].text);
        if (!at) continue;
        // Picks the last line starting at or before the old top: with the top at offset 70 and new
        // lines at 0, 60 and 120, the one at 60 wins.
        if (*at > *top) break;
        found = i;
    }
    if (found >= 0) topLine = std::min(found, layout_.maxTop);
}

void MessageReader::applyRot13Once() {
    if (current_) applyRot13(current_->bodyLines);
}

std::optional<TwitMode> MessageReader::twitAction() const {
    if (!current_ || current_->readError) return std::nullopt;
    return ::twitAction(view(), base_->areaKind, *current_);
}

bool MessageReader::isSkipped() const {
    return current_ && ::isSkipped(twitAction(), settings_, *current_);
}

bool MessageReader::skipsHeader(const MsgHeader& header) const {
    return ::isSkipped(::twitAction(view(), base_->areaKind, header), settings_, header);
}

int MessageReader::findMessage(bool forward, const std::function<bool(const MsgHeader&)>& wanted, int from) {
    const int highest = base_->count();
    // Without a current message the number is 0, so a forward walk starts at 1 and a backward one
    // ends at once.
    int n = from >= 0 ? from : currentNumber() + (forward ? 1 : -1);
    for (; n >= 1 && n <= highest; n += forward ? 1 : -1) {
        if (!base_->select(n)) continue;
        const bool ok = base_->read(ReadHeader) != 0;
        base_->closeMessage();
        if (!ok) continue;
        if (skipsHeader(base_->header)) continue;
        if (wanted && !wanted(base_->header)) continue;
        return n;
    }
    return 0;
}
