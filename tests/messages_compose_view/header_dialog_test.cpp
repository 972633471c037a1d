// The header dialog on the memory screen: its layout, OK and Esc, the
// address book behind Enter and Ctrl+M, the nodelist hook when an address is
// still missing and on Shift+F10, and the file list that takes the subject
// out of reach; then the EDITMENU menu of a composition.

#include "messages/compose_view/header_dialog.h"
#include "messages/compose_view/screen_compose.h"
#include "tests/screens/screens_fixture.h"

namespace {

class HeaderDialogTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        echo = addArea("FIDO.GER");
        net = addArea("NETMAIL", FormatFido);
        config->areas[net].setType(FormatFido, KindNet);
        config->settings.addressBook = {
            AddressBookEntry{"kw", "Karl Weber", "", "Your files", FtnAddress{2, 240, 7, 0, ""}, AttrCrash},
            AddressBookEntry{"areafix", "AreaFix", "", "", FtnAddress{2, 5020, 0, 0, ""}, -1},
        };
    }

    Composition composition(size_t area) {
        Composition c;
        c.kinds = ComposeNew;
        c.currentArea = c.targetArea = int(area);
        c.vars.fromName = "Joe Sysop";
        c.vars.fromAddress = "2:5020/1";
        c.vars.toName = "All";
        c.vars.subject = "Hello";
        c.attributes = AttrPrivate | AttrLocal;
        return c;
    }

    bool run(Composition& c, const HeaderDialogHooks& hooks = {}) {
        return headerDialog(*program, c, HeaderDialogTitle{3, 3}, hooks);
    }

    size_t echo = 0;
    size_t net = 0;
};

TEST_F(HeaderDialogTest, ShowsFieldsBoxesAndTitleAndEscChangesNothing) {
    Composition c = composition(echo);
    std::vector<std::string> shown;
    then([&] {
        // One byte per cell, so that columns are offsets: frame characters become '#'.
        for (int y = 0; y < 24; ++y) {
            std::string cells;
            for (int x = 0; x < 80; ++x) {
                const unsigned char ch = terminal.charAt(x, y);
                cells += ch < 128 ? char(ch) : '#';
            }
            shown.push_back(cells);
        }
    });
    type("Somebody");
    press({keys::Esc});
    EXPECT_FALSE(run(c));
    EXPECT_EQ(c.vars.toName, "All");

    ASSERT_EQ(shown.size(), 24u);
    EXPECT_NE(shown[0].find(" Msg 3/3 FIDO.GER "), std::string::npos) << shown[0];
    EXPECT_EQ(shown[1].substr(1, 15), "From  Joe Sysop");
    EXPECT_EQ(shown[1].substr(38, 8), "2:5020/1");
    EXPECT_EQ(shown[2].substr(1, 9), "To    All");
    EXPECT_EQ(shown[3].substr(1, 11), "Subj  Hello");
    // Box n is attribute bit n: private and local are set, crash is not.
    EXPECT_EQ(shown[7].substr(3, 12), " [*] Private");
    EXPECT_EQ(shown[8].substr(3, 10), " [*] Local");
    EXPECT_EQ(shown[9].substr(3, 10), " [ ] Crash");
    EXPECT_EQ(shown[19].substr(3, 14), " [ ] Zone gate");
    EXPECT_EQ(shown[7].substr(37, 16), " [ ] File attach");
    EXPECT_EQ(shown[13].substr(37, 19), " [ ] Return receipt");
    EXPECT_EQ(shown[15].substr(38, 21), "Space toggles the box");
}

TEST_F(HeaderDialogTest, TypedFieldsAndToggledBoxesAreStoredOnOk) {
    Composition c = composition(echo);
    type("Karl Weber");              // the recipient has the focus first
    press({keys::Tab, keys::Tab});   // past the recipient address to the subject
    type("New topic");
    press({keys::Tab, keys::Space});  // box 0, private, off
    press({keys::F10});
    ASSERT_TRUE(run(c));
    EXPECT_EQ(c.vars.toName, "Karl Weber");
    EXPECT_EQ(c.vars.subject, "New topic");
    EXPECT_EQ(c.attributes, uint32_t(AttrLocal));
}

TEST_F(HeaderDialogTest, SenderDropDownsOfferTheConfiguredNamesAndAddresses) {
    config->settings.userNames = {UserName{"Joe Sysop", {}}, UserName{"Point Joe", {}}};
    config->settings.addresses = {FtnAddress{2, 5020, 1, 0, ""}, FtnAddress{2, 5020, 1, 7, ""}};
    Composition c = composition(echo);
    press({keys::ShiftTab, keys::ShiftTab});  // from the recipient back to the sender name
    press({keys::Down, keys::Down, keys::Enter});  // its drop-down: the second name
    press({keys::Tab, keys::Down, keys::Down, keys::Enter, keys::F10});
    ASSERT_TRUE(run(c));
    EXPECT_EQ(c.vars.fromName, "Point Joe");
    EXPECT_EQ(c.vars.fromAddress, "2:5020/1.7");
}

TEST_F(HeaderDialogTest, EnterInTheRecipientAppliesTheAddressBookInNetmail) {
    config->settings.akaMatches = {AkaMatch{"2:240/*", FtnAddress{2, 240, 100, 0, ""}}};
    Composition c = composition(net);
    c.vars.subject.clear();
    type("KW");
    press({keys::Enter, keys::F10});
    int lookups = 0;
    HeaderDialogHooks hooks;
    hooks.lookupNode = [&](const std::string&, Party&) { return ++lookups, false; };
    ASSERT_TRUE(run(c, hooks));
    EXPECT_EQ(c.vars.toName, "Karl Weber");
    EXPECT_EQ(c.vars.toAddress, "2:240/7");
    EXPECT_EQ(c.vars.subject, "Your files");
    EXPECT_EQ(c.attributes, uint32_t(AttrPrivate | AttrLocal | AttrCrash));
    EXPECT_EQ(c.vars.fromAddress, "2:240/100") << "the sender address follows the recipient's";
    EXPECT_EQ(lookups, 0) << "the address book gave an address";
}

TEST_F(HeaderDialogTest, MissingAddressGoesToTheNodelistHookAndShiftF10Browses) {
    Composition c = composition(net);
    c.vars.toName.clear();
    std::vector<std::string> searched;
    HeaderDialogHooks hooks;
    hooks.lookupNode = [&](const std::string& text, Party& picked) {
        searched.push_back(text);
        if (text != "Ulla Meier") return false;
        picked = Party{"Ulla Meier", FtnAddress{2, 240, 9, 3, ""}};
        return true;
    };
    press({nodelistKey()});  // an empty name browses on the first user name
    type("Nobody");
    press({keys::Enter});     // neither in the address book nor picked: nothing changes
    press({keys::ShiftTab});  // back on the name, its text selected again
    type("Ulla Meier");
    press({keys::Enter, keys::F10});
    ASSERT_TRUE(run(c, hooks));
    EXPECT_EQ(searched, (std::vector<std::string>{"Joe Sysop", "Nobody", "Ulla Meier"}));
    EXPECT_EQ(c.vars.toName, "Ulla Meier");
    EXPECT_EQ(c.vars.toAddress, "2:240/9.3");
}

TEST_F(HeaderDialogTest, CtrlMPicksFromTheAddressBook) {
    Composition c = composition(net);
    std::string list;
    press({addressBookKey()});
    then([&] { list = rows(0, 24); });
    press({keys::Down, keys::Enter});  // the second entry
    press({keys::F10});
    ASSERT_TRUE(run(c));
    EXPECT_NE(list.find("kw           Karl Weber"), std::string::npos) << list;
    EXPECT_EQ(c.vars.toName, "AreaFix");
    EXPECT_EQ(c.vars.toAddress, "2:5020/0");
}

TEST_F(HeaderDialogTest, HooksLeftUnsetLeaveTheirKeysIdle) {
    Composition c = composition(net);
    c.vars.toName = "Nobody";
    press({nodelistKey(), fileListKey(), keys::Enter, keys::F10});
    ASSERT_TRUE(run(c));
    EXPECT_EQ(c.vars.toName, "Nobody");
    EXPECT_EQ(c.vars.toAddress, "");
    EXPECT_EQ(c.fileKind, FileListNone);
}

TEST_F(HeaderDialogTest, FileListTakesTheSubjectOutOfReachAndSetsItsKindsBox) {
    Composition c = composition(net);
    c.attributes |= AttrFileRequest;
    int calls = 0;
    HeaderDialogHooks hooks;
    hooks.editFileList = [&](uint32_t attributes, Composition& edited) {
        ++calls;
        EXPECT_EQ(attributes & AttrFileRequest, uint32_t(AttrFileRequest));
        edited.files = {FileEntry{"/tmp/report.zip", ""}};
        return int(FileListAttach);
    };
    press({fileListKey()});
    // From the recipient: its address, then (the subject skipped) box 0.
    press({keys::Tab, keys::Tab, keys::Space});
    type("x");
    press({keys::F10});
    ASSERT_TRUE(run(c, hooks));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(c.vars.subject, "Hello");
    EXPECT_EQ(c.fileKind, FileListAttach);
    EXPECT_EQ(c.attributes, uint32_t(AttrLocal | AttrFileAttach)) << std::hex << c.attributes;

    // An emptied list gives the subject back.
    hooks.editFileList = [](uint32_t, Composition& edited) {
        edited.files.clear();
        return int(FileListAttach);
    };
    press({fileListKey(), keys::Tab, keys::Tab});
    type("Back");
    press({keys::F10});
    ASSERT_TRUE(run(c, hooks));
    EXPECT_EQ(c.vars.subject, "Back");
    EXPECT_EQ(c.fileKind, FileListNone);
}

}  // namespace

namespace {

// The EDITMENU menu of a composition: the editors, abort and leave end it;
// tagline and tear line are chosen for this message only.
class EditMenuTest : public ScreensTest {};

TEST_F(EditMenuTest, EntriesEndTheMenuOrChooseThisMessagesTexts) {
    const size_t echo = addArea("FIDO.GER");
    config->settings.defaultSettings.taglines = {TextSource{"First tag", TextSource::Literal},
                                                 TextSource{"Second tag", TextSource::Literal}};
    config->settings.defaultSettings.tearlines = {TextSource{"Plain tear", TextSource::Literal}};
    EditorSession editors;
    HeaderDialogHooks hooks;
    ScreenComposeInteraction screen(*program, editors, hooks, int(echo), nullptr);
    Composition c;
    c.targetArea = c.currentArea = int(echo);

    type("g");                              // tagline: (random), First, Second
    press({keys::Down, keys::Down, keys::Enter});
    type("r");                              // tear line: (random) draws the only entry ...
    press({keys::Enter, keys::Enter});      // ... which is then taken
    type("i");
    EXPECT_EQ(screen.editMenu(c), ChoiceEditInternal);
    EXPECT_EQ(c.vars.tagline, "... Second tag");
    EXPECT_EQ(c.vars.tearline, "Plain tear");

    struct Case {
        int key;
        int choice;
    } cases[] = {{typedCodeOf('a'), ChoiceAbort}, {typedCodeOf('l'), ChoiceLeave}, {keys::Esc, ChoiceLeave}};
    for (const Case& k : cases) {
        press({k.key});
        EXPECT_EQ(screen.editMenu(c), k.choice) << k.key;
    }
    EXPECT_EQ(c.vars.tagline, "... Second tag") << "leaving keeps what was chosen";
}

}  // namespace
