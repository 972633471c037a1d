/*
 * Runs the editor without a real terminal: keys are queued on a memory terminal, the editor
 * consumes them, and the test reads back the cells, the cursor and the body. The fixture owns the
 * language texts, colours, bindings, session, message base and header, and editorRun() hands them
 * to the driver as one bundle. Set-up opens the terminal before the screen that draws on it and
 * fills the area before its base is opened. Tear-down detaches the global bindings and colours
 * from the fixture before its members are destroyed.
 */
#pragma once
// The editor on a memory terminal: language file and colours, the default
// key bindings turning typed keys into editor commands, and an echomail area
// of its own with an open message base.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "config/language.h"
#include "messages/editor/edit_driver.h"
#include "messages/text/line_render.h"
#include "msgbase/base_settings.h"
#include "msgbase/open_area_base.h"
#include "platform/memory_terminal.h"
#include "screens/key_bindings.h"
#include "tests/support/readable_row.h"
#include "tests/support/scratch_dir.h"
#include "ui/events.h"
#include "ui/screen.h"

namespace editor_test {

// Keeps the trailing "\n" of each text, so a comparison also checks which lines end hard and which
// are soft.
inline std::vector<std::string> textsOf(const EditLines& lines) {
    std::vector<std::string> out;
    for (const EditLine& l : lines) out.push_back(l.text);
    return out;
}

// The caller decides the line ends: "a soft " without "\n" flows on into the next line,
// "paragraph\n" ends the paragraph.
inline EditLines linesOf(const std::vector<std::string>& texts) {
    EditLines lines;
    for (const std::string& t : texts) lines.push_back(makeEditLine(t));
    return lines;
}

class EditorScreenTest : public ::testing::Test {
protected:

    void SetUp() override {
        terminal.setStarvationLimit(2000);
        terminal.open();
        screenOpen(terminal);
        setIdleHook(nullptr);
        const std::string lng = std::string(LECTERN_BIN_DIR) + "/lectrn.lng";
        // A fatal failure in SetUp makes GoogleTest skip the test body, while TearDown still runs.
        ASSERT_EQ(readLanguageFile(lng, texts, colours), LanguageStatus::Ok) << lng;
        // Distinct colours, so that a cell tells which one it got.
        const uint8_t distinct[][2] = {{SlotReaderWindow, 0x07}, {SlotReaderKludge, 0x03}, {SlotReaderQuote1st, 0x0E},
                                       {SlotReaderQuote2nd, 0x0B}, {SlotReaderBlock, 0x70}};
        for (const auto& d : distinct) colours.set(d[0], d[1]);
        // Gives the fifteen style slots 0x40 to 0x4E, the range that colourRow() reports as 'S'.
        for (int i = 0; i < 15; ++i) colours.set(SlotStyleFirst + i, uint8_t(0x40 + i));
        screenColours().bindWritable(colours.slots.data());
        Settings& s = config.settings;
        s.userNames = {UserName{"Joe Sysop", FtnAddress{2, 5020, 1, 0, ""}}};
        s.addresses = {FtnAddress{2, 5020, 1, 0, ""}};
        s.primaryAddress = FtnAddress{2, 5020, 1, 0, ""};
        s.defaultSettings.editPageBar = false;
        program.colours = &colours;
        bindings.loadDefaultBindings();
        bindings.install();
        program.bindings = &bindings;

        area.tag = "LINUX.GER";
        area.path = dir.path() + "/linux";
        area.setType(FormatFido, KindEcho);
        // A pointer, not a copy: a test that changes defaultSettings later changes this area's
        // settings too.
        area.settings = &config.settings.defaultSettings;
        std::filesystem::create_directories(area.path);
        base = openAreaBase(area, msgBaseConfigFor(area, config.settings));
        ASSERT_TRUE(base && base->open());

        header.from = "Joe Sysop";
        header.orig = FtnAddress{2, 5020, 1, 0, ""};
        header.to = "John Doe";
        header.subject = "Kernel news";
        // Second, minute, hour, day, month from 0 and years since 1900: the header panel shows
        // this as 15 Jun 25 12:30:00.
        header.written = DateTime{0, 30, 12, 15, 5, 125};
        header.relNumber = 1;
    }
    void TearDown() override {
        KeyBindings::uninstall();
        screenColours().bind(nullptr);
        screenClose();
    }

    EditorRun editorRun() {
        return EditorRun{program, session, base.get(), &header, "New message", true};
    }

    // Screen rows with frame and marker characters made readable.
    std::string row(int y) const { return test_support::readableRow(terminal.rowText(y)); }
    // Both ends are included, so rows(0, 10) returns eleven rows.
    std::vector<std::string> rows(int from, int to) const {
        std::vector<std::string> out;
        for (int y = from; y <= to; ++y) out.push_back(row(y));
        return out;
    }
    // One letter per cell: W window, 1/2 quote colours, K kludge, B block,
    // S a style colour, '.' anything else.
    std::string colourRow(int y, int x, int count) const {
        std::string s;
        for (int i = 0; i < count; ++i) {
            const uint8_t a = terminal.attrAt(x + i, y);
            char c = '.';
            if (a == uint8_t(colourOf(SlotReaderQuote1st))) c = '1';
            else if (a == uint8_t(colourOf(SlotReaderQuote2nd))) c = '2';
            else if (a == uint8_t(colourOf(SlotReaderKludge))) c = 'K';
            else if (a == uint8_t(colourOf(SlotReaderBlock))) c = 'B';
            else if (a >= 0x40 && a < 0x4F) c = 'S';
            else if (a == uint8_t(colourOf(SlotReaderWindow))) c = 'W';
            s.push_back(c);
        }
        return s;
    }

    test_support::ScratchDir dir{"lectrn-editor"};
    MemoryTerminal terminal{80, 25};
    LanguageTexts texts;
    ColourTable colours;
    Configuration config{"/nonexistent", 80};
    // Built from config and texts, so both must stay declared above it: members are initialised in
    // the order of declaration.
    ProgramContext program{config, texts};
    KeyBindings bindings;
    EditorSession session;
    AreaDef area;
    // Declared after dir and area, so it is destroyed while both still exist.
    std::unique_ptr<MsgBase> base;
    MsgHeader header;
};

}  // namespace editor_test
