#pragma once
// The help viewer: a full-screen window on a topic of the help file, with a
// cursor that moves through the text, links followed with Enter, and command
// names shown as the keys the user has bound to them.

#include <functional>
#include <string>
#include <vector>

#include "ui/help_file.h"
#include "ui/pick_list.h"
#include "ui/views.h"

// Topics the program opens.
enum HelpTopicNumber : int {
    HelpContents = 1,
    HelpSettingsInput = 10,
    HelpAreaListTopic = 1000,
    HelpMessageListTopic = 1002,
    HelpReaderTopic = 1003,
    HelpEditorTopic = 1004,
};

struct HelpSetup {
    std::string path;                                        // the help file
    std::function<std::string(const std::string&)> keysOf;  // keys bound to a command, "n/a" when none
};

class THelpWindow : public TSavedArea {
public:
    THelpWindow(HelpSetup setup, int startTopic);
    ~THelpWindow() override;

    // The modal loop; CommandReject when it ends.
    int32_t run();

    // What a test can look at.
    const HelpTopic& topic() const { return topic_; }
    int32_t currentLink() const { return currentLink_; }
    int32_t cursorLine() const { return line_; }
    int32_t cursorColumn() const { return column_; }

    // The whole resized screen above the status row; the cursor stays in view.
    TRect resizedBounds() const override;
    void drawAfterResize() override;

private:
    bool loadTopic(int number);
    void draw();
    void drawFrame();
    void moveToLink(int step);
    void updateCurrentLink();
    bool openOtherFile();
    // false: the viewer ends.
    bool onKey(KeyCode key);
    // The wheel scrolls the text; a click puts the cursor there, and on the
    // link the cursor is on already follows it (as Enter).
    bool onMouse(const UiEvent& event);

    HelpSetup setup_;
    HelpFile file_;
    TPageBar* pageBar_ = nullptr;
    int startTopic_;
    HelpTopic topic_;
    std::vector<std::string> lines_;
    int32_t currentLink_ = -1;
    int32_t topLine_ = 0;
    int32_t column_ = 0;
    int32_t line_ = 0;
};

// Creates the window, runs it and destroys it.
void showHelp(const HelpSetup& setup, int topic);
