#pragma once
// A whole reader on a memory terminal: configuration, language file and
// colours, an area table with real message bases, and scripted events.

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "config/language.h"
#include "messages/reader/reader_view.h"
#include "platform/key_codes.h"
#include "platform/memory_terminal.h"
#include "reader_test_support.h"
#include "screens/area_visit.h"
#include "screens/browse_commands.h"
#include "screens/program_context.h"
#include "tests/support/readable_row.h"
#include "ui/events.h"
#include "ui/screen.h"
#include "ui/screen_layers.h"
#include "ui/ui_session.h"

namespace reader_test {

// Events for the loops: commands for the reader, keys for dialogs. Every time
// a dialog asks, the screen is recorded first, so a test can see the box.
class ScriptedEvents {
public:
    struct Step {
        bool command;
        int code;
        int mouse = 0;  // a MouseCode instead
        int columns = 0, rows = 0;  // a new terminal size instead
    };
    void command(int code) { steps_.push_back({true, code}); }
    void key(int code) { steps_.push_back({false, code}); }
    void wheel(int notches) {
        for (int i = 0; i < std::abs(notches); ++i)
            steps_.push_back({false, 0, notches < 0 ? MouseWheelUp : MouseWheelDown});
    }
    void text(const std::string& s) {
        for (char c : s) key((unsigned char)c);
    }
    // The terminal takes a new size, the screen is laid out again and the
    // loop asking gets the resize key, as a real resize comes.
    void resize(int columns, int rows) { steps_.push_back({false, keys::Resized, 0, columns, rows}); }
    void install(MemoryTerminal& terminal) {
        setEventSource([this, &terminal](UiEvent& event, char context) {
            if (context == '*') snapshots.push_back(screenRows(terminal));
            if (steps_.empty()) {
                // Nothing left: leave dialogs, the area picker, then the reader,
                // so a test that runs out of steps ends instead of waiting.
                if (context == '*') event.setKey(keys::Esc);
                else if (context == 'A') event.setCommand(Cmd::AREAabort);
                else event.setCommand(Cmd::READmsglist);
                return;
            }
            Step s = steps_.front();
            steps_.pop_front();
            if (s.columns) {
                terminal.setSize(s.columns, s.rows);
                followTerminalSize();
                relayoutScreen();
            }
            if (s.mouse) event.setMouse(s.mouse, 40, 10);
            else if (s.command) event.setCommand(s.code);
            else event.setKey(s.code);
        });
    }
    static std::vector<std::string> screenRows(MemoryTerminal& terminal) {
        std::vector<std::string> rows;
        for (int y = 0; y < terminal.rows(); ++y) rows.push_back(terminal.rowText(y));
        return rows;
    }
    bool sawText(const std::string& text) const {
        for (const auto& shot : snapshots)
            for (const auto& row : shot)
                if (row.find(text) != std::string::npos) return true;
        return false;
    }
    std::vector<std::vector<std::string>> snapshots;

private:
    std::deque<Step> steps_;
};

class ReaderScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        terminal.setStarvationLimit(1000);
        terminal.open();
        const std::string lng = std::string(LECTERN_BIN_DIR) + "/lectrn.lng";
        ASSERT_EQ(readLanguageFile(lng, texts, colours), LanguageStatus::Ok) << lng;
        // Distinct reader colours, so that a cell tells which one it got.
        const uint8_t distinct[][2] = {{SlotReaderWindow, 0x07}, {SlotReaderKludge, 0x03}, {SlotReaderHidden, 0x08},
                                       {SlotReaderQuote1st, 0x0E}, {SlotReaderQuote2nd, 0x0B},
                                       {SlotReaderHighlight, 0x70}};
        for (const auto& d : distinct) colours.set(d[0], d[1]);
        for (int i = 0; i < 15; ++i) colours.set(SlotStyleFirst + i, uint8_t(0x40 + i));
        ui.emplace(terminal, nullptr, colours.slots.data(), nullptr);
        Settings& s = config.settings;
        s.userNames = {UserName{"Joe Sysop", FtnAddress{2, 5020, 1, 0, ""}}};
        s.addresses = {FtnAddress{2, 5020, 1, 0, ""}};
        s.primaryAddress = FtnAddress{2, 5020, 1, 0, ""};
        program.colours = &colours;
        events.install(terminal);
    }
    void TearDown() override {
        view.reset();
        visit.reset();
        ui.reset();
    }

    // An area in the table (a Fido directory of its own).
    size_t addArea(const std::string& tag, int kind = KindEcho, bool separator = false, int format = FormatFido) {
        AreaDef area = fidoArea(dir.path() + "/" + tag, tag, kind);
        if (separator) area.state |= StateSeparator;
        if (format == FormatFido) {
            std::filesystem::create_directories(area.path);
        } else {
            area.setType(format, kind);
            area.path = dir.path() + "/" + tag;
        }
        area.settings = &config.settings.defaultSettings;
        config.areas.entries().push_back(area);
        config.areas.rebuildIndex();
        return config.areas.size() - 1;
    }
    void addMessage(size_t areaIndex, const Message& m) {
        auto base = openBase(config.areas[areaIndex], config.settings);
        ASSERT_TRUE(base);
        writeMessage(*base, m);
        base->close();
    }
    // Opens the reader on message `number` of the area and draws it.
    void openReader(size_t areaIndex, int number = 1) {
        view.reset();
        visit = std::make_unique<AreaVisit>(program, areaIndex);
        visit->base = openBase(config.areas[areaIndex], config.settings);
        ASSERT_TRUE(visit->base);
        visit->area().lastRead = number;
        view = std::make_unique<ReaderView>(*visit, session);
        view->loadMessage(number);
        view->redraw();
    }
    MsgHeader stored(size_t areaIndex, int number) {
        auto base = openBase(config.areas[areaIndex], config.settings);
        EXPECT_TRUE(base && base->select(number) && base->read(ReadHeader));
        return base ? base->header : MsgHeader{};
    }

    // Screen rows with the frame and marker characters made readable.
    std::string row(int y, int x = 0, int count = -1) const {
        return test_support::readableRow(terminal.rowText(y, x, count));
    }
    std::vector<std::string> rows(int from, int to) const {
        std::vector<std::string> out;
        for (int y = from; y <= to; ++y) out.push_back(row(y));
        return out;
    }
    uint8_t slotColour(int slot) const { return uint8_t(colourOf(slot)); }
    // One letter per cell as in the line tests: W window, 1/2 quotes, K, H, L.
    std::string colourRow(int y, int x, int count) const {
        std::string s;
        for (int i = 0; i < count; ++i) {
            const uint8_t a = terminal.attrAt(x + i, y);
            char c = '.';
            if (a == slotColour(SlotReaderQuote1st)) c = '1';
            else if (a == slotColour(SlotReaderQuote2nd)) c = '2';
            else if (a == slotColour(SlotReaderKludge)) c = 'K';
            else if (a == slotColour(SlotReaderHidden)) c = 'H';
            else if (a == slotColour(SlotReaderHighlight)) c = 'L';
            else if (a == slotColour(SlotReaderWindow)) c = 'W';
            s.push_back(c);
        }
        return s;
    }

    TempDir dir{"lectrn-reader-screen"};
    MemoryTerminal terminal{80, 25};
    std::optional<UiSession> ui;
    LanguageTexts texts;
    ColourTable colours;
    Configuration config{"/nonexistent", 80};
    ProgramContext program{config, texts};
    ReaderSession session;
    ScriptedEvents events;
    std::unique_ptr<AreaVisit> visit;
    std::unique_ptr<ReaderView> view;
};

}  // namespace reader_test
