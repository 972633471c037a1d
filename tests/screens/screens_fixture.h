#pragma once
// A fresh world for the browsing screens: a temporary directory, a memory
// screen with the status row, the program's real language file, the default
// key bindings as the event source, a configuration with areas, and JAM bases
// filled with messages. Keys are typed one at a time from the idle tick, only
// after the program has polled once without a key, as a person would: so a
// bulk operation that polls for Esc never swallows the next key.

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "config/language.h"
#include "config/reporter.h"
#include "foundation/paths.h"
#include "msgbase/base_settings.h"
#include "msgbase/open_area_base.h"
#include "foundation/code_pages.h"
#include "platform/memory_terminal.h"
#include "screens/key_bindings.h"
#include "screens/program_context.h"
#include "tests/support/scratch_dir.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/events.h"
#include "ui/input_histories.h"
#include "ui/screen.h"
#include "ui/status_row.h"
#include "ui/ui_session.h"

// One message of a test base.
struct TestMessage {
    std::string from = "Ann Writer";
    std::string to = "All";
    std::string subject = "Hello";
    int day = 1;
    uint32_t attributes = 0;
    uint16_t timesRead = 1;
    int parent = 0;  // relative number of the message this one answers, 0 none
};

class ScreensTest : public ::testing::Test {
protected:
    explicit ScreensTest(int columns = 80, int rows = 25) : terminal(columns, rows), columns_(columns) {}

    void SetUp() override {
        ASSERT_TRUE(scratch.valid());
        const std::string lng = std::string(LECTERN_BIN_DIR) + "/lectrn.lng";
        ASSERT_EQ(readLanguageFile(lng, texts, colourTable), LanguageStatus::Ok) << lng;
        terminal.setStarvationLimit(3000);
        terminal.open();
        ui.emplace(terminal, &texts, colourTable.slots.data(), &histories);
        setStatusRowSettings(false, true);
        createStatusRow();
        if (TStatusRow* row = statusRow()) row->showClock = false;
        config = std::make_unique<Configuration>(dir, columns_);
        Settings& s = config->settings;
        s.rorirevava = dir;
        s.userNames = {UserName{"Joe Sysop", {}}};
        s.addresses = {FtnAddress{2, 5020, 1, 0, ""}};
        s.primaryAddress = s.addresses[0];
        s.statusLineClock = false;
        bindings.loadDefaultBindings();
        bindings.install();
        setIdleHook([this] { feed(); });
        program = std::make_unique<ProgramContext>(*config, texts);
        program->bindings = &bindings;
    }

    void TearDown() override {
        EXPECT_TRUE(script.empty()) << script.size() << " scripted steps were left";
        ui.reset();
        program.reset();
        config.reset();
    }

    // ---- areas and bases

    // Adds an area (echomail) of the format at dir/<tag>; returns its index.
    size_t addArea(const std::string& tag, int format = FormatJam, char group = 'A',
                   const std::string& description = "") {
        AreaDef area;
        area.tag = tag;
        area.description = description.empty() ? tag + " area" : description;
        area.setType(format, KindEcho);
        area.group = int16_t(uint8_t(group));
        area.path = dir + "/" + tag;
        if (format == FormatFido) makePath(area.path);
        config->addArea(area, reporter);
        config->areas.numberAreas("");
        return config->areas.size() - 1;
    }
    void addSeparator(char group, const std::string& description) {
        AreaDef area;
        area.state = StateSeparator;
        area.group = int16_t(uint8_t(group));
        area.description = description;
        config->addArea(area, reporter);
        config->areas.numberAreas("");
    }

    std::unique_ptr<MsgBase> openBase(size_t index) {
        AreaDef& area = config->areas[index];
        auto base = openAreaBase(area, msgBaseConfigFor(area, config->settings));
        EXPECT_TRUE(base && base->open() == 1) << area.tag;
        return base;
    }

    // Writes the messages into the area's base, links replies to their
    // parents, and sets the base's last-read pointer.
    void fillArea(size_t index, const std::vector<TestMessage>& messages, int lastRead = 0) {
        auto base = openBase(index);
        ASSERT_TRUE(base);
        for (const TestMessage& m : messages) {
            clearHeader(base->header);
            base->header.from = m.from;
            base->header.to = m.to;
            base->header.subject = m.subject;
            base->header.written = DateTime{0, 30, 12, m.day, 4, 124};
            base->header.attributes = m.attributes;
            base->header.timesRead = m.timesRead;
            base->header.orig = config->settings.primaryAddress;
            base->header.bodyLines = {TextLine{"Text of " + m.subject + "\n"}};
            if (m.parent > 0) base->header.replyTo = base->relToUid(m.parent);
            ASSERT_EQ(base->write(0), 1);
            base->closeMessage();
        }
        // Reply links as JAM keeps them: the first reply at the parent, then a
        // chain of next-sibling links.
        const int n = int(messages.size());
        for (int rel = 1; rel <= n; ++rel) {
            std::vector<int> children;
            for (int k = 1; k <= n; ++k)
                if (messages[size_t(k - 1)].parent == rel) children.push_back(k);
            if (!children.empty()) setLinks(*base, rel, children.front(), -1);
            for (size_t c = 0; c + 1 < children.size(); ++c) setLinks(*base, children[c], -1, children[c + 1]);
        }
        base->setLastRead(lastRead);
        base->close();
    }

    // ---- keys

    void press(std::initializer_list<int> codes) {
        for (int code : codes) script.push_back(Step{code, nullptr});
    }
    void type(const std::string& typed) {
        for (unsigned char ch : typed) script.push_back(Step{int(typedCodeOf(ch)), nullptr});
    }
    void then(std::function<void()> look) { script.push_back(Step{0, std::move(look)}); }
    // A click of the left button (its press and its release, as a terminal
    // reports them), a notch of the wheel, or any report of the mouse.
    void click(int x, int y, uint8_t button = 0) {
        mouse(MouseReport{MouseReport::Press, button, false, false, false, x, y});
        mouse(MouseReport{MouseReport::Release, button, false, false, false, x, y});
    }
    void wheel(int notches, int x = 40, int y = 10) {
        for (int i = 0; i < std::abs(notches); ++i)
            mouse(MouseReport{notches < 0 ? MouseReport::WheelUp : MouseReport::WheelDown, 0, false, false, false, x, y});
    }
    void mouse(const MouseReport& report) { script.push_back(Step{0, nullptr, report}); }
    // The steps after this one wait for the program's next poll (after a
    // resize: until the windows have laid themselves out again).
    void awaitPoll() { script.push_back(Step{0, nullptr}); }

    // The terminal takes a new size and the program follows it outside any
    // loop, as though it had started at that size.
    void startAt(int columns, int rows) {
        terminal.setSize(columns, rows);
        followTerminalSize();
        clearScreen();
        createStatusRow();
        if (TStatusRow* row = statusRow()) row->showClock = false;
    }

    // ---- the screen

    std::string row(int y, int x = 0, int count = -1) const {
        const char32_t* table = codePageToUnicode(437);
        std::string out;
        const int end = count < 0 ? terminal.columns() : x + count;
        for (int col = x; col < end; ++col) appendUtf8(out, table[terminal.charAt(col, y)]);
        return out;
    }
    std::string rows(int y, int count) const {
        std::string out;
        for (int r = y; r < y + count; ++r) out += row(r) + "\n";
        return out;
    }
    unsigned char attrAt(int x, int y) const { return terminal.attrAt(x, y); }
    static unsigned char slot(int number) { return uint8_t(colourOf(number)); }
    std::string statusText() const {
        TStatusRow* r = statusRow();
        return r ? r->text : std::string();
    }

    MemoryTerminal terminal;
    test_support::ScratchDir scratch{"lectern-screens"};
    const std::string dir = scratch.path();
    LanguageTexts texts;
    ColourTable colourTable;
    InputHistories histories;
    std::optional<UiSession> ui;
    NullReporter reporter;
    std::unique_ptr<Configuration> config;
    KeyBindings bindings;
    std::unique_ptr<ProgramContext> program;

private:
    struct Step {
        int key;
        std::function<void()> look;
        std::optional<MouseReport> mouse = std::nullopt;
    };
    std::deque<Step> script;
    bool idleSeen_ = false;
    int columns_;

    void feed() {
        if (terminal.pendingKeys() != 0) return;
        if (!idleSeen_) {
            idleSeen_ = true;  // the key just typed has been taken; wait for one empty poll
            return;
        }
        while (!script.empty()) {
            Step step = std::move(script.front());
            script.pop_front();
            if (step.look) {
                step.look();
                continue;
            }
            if (step.mouse) terminal.typeMouse(*step.mouse);
            else if (step.key == 0) return;
            else terminal.typeKey(KeyCode(step.key));
            idleSeen_ = false;
            return;
        }
    }

    static void setLinks(MsgBase& base, int rel, int firstReply, int nextSibling) {
        ASSERT_EQ(base.select(rel), 1);
        ASSERT_EQ(base.read(ReadHeader | ReadReplyChain), 1);
        MsgHeader& h = base.header;
        // replies[]: the first reply, then the next sibling (at nextReplyPos, 1-based).
        int32_t first = h.nextReplyPos != 1 ? h.replies[0] : 0;
        int32_t sibling = h.nextReplyPos > 0 ? h.replies[h.nextReplyPos - 1] : 0;
        if (firstReply > 0) first = base.relToUid(firstReply);
        if (nextSibling > 0) sibling = base.relToUid(nextSibling);
        for (int i = 0; i < kMaxReplies; ++i) h.replies[i] = 0;
        int filled = 0;
        if (first != 0) h.replies[filled++] = first;
        h.nextReplyPos = 0;
        if (sibling != 0) {
            h.replies[filled] = sibling;
            h.nextReplyPos = filled + 1;
        }
        ASSERT_EQ(base.rewriteHeader(), 1);
        base.closeMessage();
    }

};
