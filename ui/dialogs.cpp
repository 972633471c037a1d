/*
 * Builds the program's message, yes/no and input boxes, and keeps the one feedback window that
 * stays up during long work. Each modal box is sized from its text, filled with controls, drawn,
 * run until a command ends it and then deleted, which also destroys its controls. Anything needed
 * from a control must therefore be read before the delete. Without an open screen the questions
 * return false at once and a message goes to stderr. The feedback window and the help viewer live
 * in the shared dialog state, not in a box.
 */
#include "ui/dialogs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/text_utils.h"
#include "platform/key_codes.h"
#include "ui/control_group.h"
#include "ui/controls.h"
#include "ui/edit_field.h"
#include "ui/screen.h"
#include "ui/status_row.h"
#include "ui/ui_state.h"
#include "ui/ui_texts.h"

namespace {

unsigned char attrOf(int slot) { return (unsigned char)colourOf(slot); }

// The caller owns the box and ends it with delete.
TModalBox* infoBox(const TRect& rect) {
    return new TModalBox(rect, attrOf(SlotInfoWindow), attrOf(SlotInfoBorder), colourOf(SlotInfoFrameStyle), 0);
}

// Width of the longest line (visible characters; a centring 03 does not
// count), at most the screen width - 4, and the number of line feeds.
void measure(const char* text, int& width, int& lines) {
    width = 0;
    lines = 0;
    const char* start = text;
    for (const char* p = text;; ++p) {
        if (*p == '\n' || *p == 0) {
            std::string line(start, size_t(p - start));
            if (!line.empty() && line[0] == '\x03') line.erase(0, 1);
            width = std::max(width, int(visibleLength(line.c_str())));
            if (*p == 0) break;
            ++lines;
            start = p + 1;
        }
    }
    width = std::min(width, std::max(screenColumns() - 4, 0));
}

}  // namespace

std::string wrapLines(const char* text, int limit) {
    // At least 1, so that every cut removes something; with 0 the line would never get shorter and
    // the loop would not end.
    limit = std::max(limit, 1);
    std::string out;
    std::string_view rest(text);
    while (true) {
        const size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        const bool centred = !line.empty() && line[0] == '\x03';
        while (int(visibleLength(std::string(line).c_str())) > limit) {
            // The byte where the limit is reached (highlight markers take no column).
            size_t cut = 0;
            for (int seen = 0; cut < line.size(); ++cut) {
                if (line[cut] == '\b' || (cut == 0 && centred)) continue;
                if (seen == limit) break;
                ++seen;
            }
            // The byte at the limit is searched too, so a word that just fits stays whole. With
            // limit 5, "abc defg" has cut 5 and its blank at 3, giving "abc" and "defg";
            // "abcdefgh" has no blank and splits into "abcde" and "fgh".
            const size_t blank = line.substr(0, cut + 1).find_last_of(' ');
            const size_t piece = blank != std::string_view::npos && blank > 0 ? blank : cut;
            out.append(line.substr(0, piece));
            out.push_back('\n');
            // The mark is repeated because TTextBox looks for it at the start of each line.
            if (centred) out.push_back('\x03');
            line.remove_prefix(piece);
            while (!line.empty() && line[0] == ' ') line.remove_prefix(1);
        }
        out.append(line);
        if (end == std::string_view::npos) break;
        out.push_back('\n');
        rest.remove_prefix(end + 1);
    }
    return out;
}

namespace {

class TWaitBox : public TSavedArea {
public:
    // The base is built before text_, so the first rectangle comes from the parameter; later ones,
    // after a resize, come from the stored copy.
    explicit TWaitBox(const char* text) : TSavedArea(rectFor(text)), text_(text) { drawAfterResize(); }

    TRect resizedBounds() const override { return rectFor(text_.c_str()); }
    void drawAfterResize() override {
        fill(0, width, ' ', attrOf(SlotInfoWindow));
        flush(0, 0, width, height);
        frame(0, 0, width, height, attrOf(SlotInfoBorder), colourOf(SlotInfoFrameStyle));
        const unsigned char attr = attrOf(SlotInfoStatusBar);
        print(2, 1, text_.c_str(), uint16_t(attr | attr << 8));
    }

private:
    std::string text_;

    static TRect rectFor(const char* text) {
        const int length = int(visibleLength(text));
        // Corners are inclusive. On 80 columns a text of 10 gives x = 33 and right edge 46: 14
        // columns, with the text at 35 to 44 and a blank and a border on each side.
        const int x = (screenColumns() - length - 3) / 2;
        const int y = (screenRows() - 3) / 2;
        return TRect(x, y, x + length + 3, y + 2);
    }
};

DialogState& dialogs() { return uiState().dialogs; }

}  // namespace

namespace {

// Turns a key that the caller lets close the box into the command that ends it.
class TClosingKeys : public TView {
public:
    // Both arguments are kept as references and must outlive the box. runMessageBox ensures this
    // by deleting the box before its local closingKey goes away.
    TClosingKeys(const std::function<bool(int32_t)>& accepts, int32_t& taken)
        : TView(TRect(0, 0, 0, 0)), accepts_(accepts), taken_(taken) {
        eventMask = EventKey;
    }
    void onEvent(UiEvent& event) override {
        if (event.kind != EventKey || !accepts_(event.code)) return;
        taken_ = event.code;
        // The command only serves to end the loop; runMessageBox reports the key in taken_ and
        // ignores which command came back.
        event.setCommand(CommandQuit);
    }

private:
    const std::function<bool(int32_t)>& accepts_;
    int32_t& taken_;
};

int32_t runMessageBox(const char* text, const std::function<bool(int32_t)>* alsoCloses) {
    if (!text) text = "";
    if (!screenIsOpen()) {
        // Nobody could answer a box: the text goes where a script sees it.
        std::fprintf(stderr, "%s\n", text);
        return 0;
    }
    // The box is seven columns wider than its text.
    const std::string wrapped = wrapLines(text, screenColumns() - 7);
    int w, lines;
    measure(wrapped.c_str(), w, lines);
    const int x = std::max(0, (screenColumns() - w - 6) / 2);
    // lines counts line feeds, so a box has lines + 5 rows. On 25 rows, one line of text starts at
    // row 10; with 14 line feeds the box moves up to row 6 and ends on row 24. A taller one starts
    // at row 0.
    const int y = std::max(0, std::min((screenRows() - 5) / 2, screenRows() - lines - 5));
    TModalBox* box = infoBox(TRect(x, y, x + w + 6, y + lines + 4));
    box->insert(new TTextBox(TRect(3, 2, w, lines + 2), wrapped.c_str(), SlotInfoTitle));
    // These go in before the caller's keys. They have already turned their key into a command when
    // TClosingKeys gets its turn, so the caller is not asked about them and the result stays 0.
    for (int32_t key : {keys::Space, keys::F10, keys::Enter, keys::Esc})
        box->insert(new TKeyTrigger(key, CommandAccept));
    int32_t closingKey = 0;
    if (alsoCloses && *alsoCloses) box->insert(new TClosingKeys(*alsoCloses, closingKey));
    // Inserted last, so it is the view that run starts with.
    box->insert(new TKeyTrigger(0, 0));  // the focus anchor
    box->draw();
    box->run();
    delete box;
    return closingKey;
}

}  // namespace

void showMessage(const char* text) { runMessageBox(text, nullptr); }

// An empty function is allowed and makes this the same as the plain message.
int32_t showMessage(const std::string& text, const std::function<bool(int32_t key)>& alsoCloses) {
    return runMessageBox(text.c_str(), &alsoCloses);
}

bool askYesNo(const char* text) {
    if (!text) text = "";
    if (!screenIsOpen()) return false;  // no one to say yes
    int w, lines;
    measure(text, w, lines);
    const int x = (screenColumns() - w - 10) / 2;
    const int y = (screenRows() - 4) / 2;
    TModalBox* box = infoBox(TRect(x, y, x + w + 10, y + lines + 4));
    box->insert(new TTextBox(TRect(3, 2, w + 3, lines + 3), text, SlotInfoTitle));
    box->insert(new TPromptLine(TRect(w + 4, lines + 2, w + 7, lines + 3), uiText(TextYesNoHint)));
    box->draw();
    // Accept alone means yes. The loop's own F10 and Ctrl-Enter end in it as well, beside the keys
    // of TPromptLine.
    const bool yes = box->run() == CommandAccept;
    delete box;
    return yes;
}

bool askString(const char* title, std::string& text, int maxLength, TStringList* history, int helpTopic) {
    if (!screenIsOpen()) return false;
    maxLength = std::max(maxLength, 0);
    // The field shows at most 60 columns, while maxLength still goes to it in full: with 100 on an
    // 80-column screen, w is 60 and the box runs from column 5 to 75.
    const int w = std::min(maxLength, 60);
    const int x = (screenColumns() - w - 10) / 2;
    const int y = (screenRows() - 4) / 2;
    TModalBox* box = infoBox(TRect(x, y, x + w + 10, y + 4));

    const std::string heading = std::string(" ") + (title ? title : "") + " ";
    // Row 0 is the frame's top line. The group draws its frame before its children, so the heading
    // ends up over it.
    box->insert(new TTextBox(TRect(2, 0, 2 + int(visibleLength(heading.c_str())) - 1, 0), heading.c_str(),
                             SlotInfoTitle));
    auto* field = new TEditField(TRect(5, 2, w + 5, 2), maxLength, history);
    field->enterAccepts = true;
    field->setText(text);
    box->insert(field);
    if (helpTopic != 0) box->insert(new TKeyTrigger(keys::F1, CommandHelp));
    box->draw();

    int32_t result;
    // F1 ends the loop, but the box stays alive; running it again after the help viewer continues
    // with the text typed so far. With no viewer set, F1 simply resumes the box.
    while ((result = box->run()) == CommandHelp)
        if (dialogs().helpViewer) dialogs().helpViewer(helpTopic);
    // Read before the delete, because the box owns the field. On any other result text keeps its
    // old value.
    if (result == CommandAccept) text = field->text();
    delete box;
    return result == CommandAccept;
}

// buffer needs maxLength + 1 bytes, 9 for a length of 8, as the closing zero may land at index
// maxLength. It is left unchanged when the result is false.
bool askString(const char* title, char* buffer, int maxLength, TStringList* history, int helpTopic) {
    if (!buffer) return false;
    maxLength = std::max(maxLength, 0);
    std::string text(buffer, strnlen(buffer, size_t(maxLength)));
    if (!askString(title, text, maxLength, history, helpTopic)) return false;
    const size_t n = std::min(text.size(), size_t(maxLength));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return true;
}

void setHelpViewer(std::function<void(int)> viewer) { dialogs().helpViewer = std::move(viewer); }

void showWaitBox() {
    if (screenIsOpen()) openFeedbackWindow(new TWaitBox(uiText(TextPleaseWait)));
}

// Closes whichever feedback window is open, not just the wait box; with none open it does nothing.
void closeWaitBox() { dialogs().feedback.reset(); }

// Takes ownership of window, which lives until closeWaitBox or the next call.
void openFeedbackWindow(TDrawBuffer* window) {
    DialogState& s = dialogs();
    s.feedback.reset();  // the open one restores its screen first
    s.feedback.reset(window);
}

TDrawBuffer* feedbackWindow() { return dialogs().feedback.get(); }

bool escPressed() {
    refreshStatus();
    // Checked first so that a long-running caller is not held up waiting for a key. Each call
    // takes at most one key, and one other than Esc is dropped.
    if (!keyReady()) return false;
    return readKey() == keys::Esc;
}
