#pragma once
// The reader window: the header box over screen rows 0 to 4 and the text pane
// from row 4 to the second-last row (its first row, the header box's lower
// edge, carries the indicator), with the page bar on the right edge while
// DISPPAGEBAR is on and the text is longer than the pane.

#include <memory>
#include <string>

#include "messages/text/line_render.h"
#include "messages/reader/message_reader.h"
#include "messages/reader/reader_session.h"
#include "messages/search/search_run.h"
#include "screens/area_visit.h"
#include "screens/header_box.h"
#include "config/text_ids.h"
#include "ui/pick_list.h"
#include "ui/views.h"

// Help topics of the reader.
enum ReaderHelp : int { HelpFindText = 10, HelpReader = 1003, HelpGotoMessage = 1013 };

class ReaderView : public TSavedArea {
public:
    ReaderView(AreaVisit& visit, ReaderSession& session);
    ~ReaderView() override;

    AreaVisit& visit;
    ProgramContext& program;
    ReaderSession& session;
    MessageReader model;
    std::unique_ptr<THeaderBox> headerBox;
    std::unique_ptr<TPageBar> pageBar;
    int exitCode = 0;

    // Loads the area's current message, draws and runs the loop until a
    // command sets exitCode (or, in single-command mode, until the started
    // binding has no step left). Returns exitCode.
    int run(ReaderMode mode);

    // Loading and drawing.
    void loadMessage(int number);
    void refresh();
    void redraw();
    void drawLine(int row);
    void drawIndicator();
    void updatePageBar();
    // Rows of text in the pane (below the indicator row).
    int textRows() const { return height - 1; }

    // One command; true when it was a reader command.
    bool dispatch(int command);

    // The pane below the header box on the resized screen: the text is
    // wrapped again to the new width, the line at the top stays on screen.
    TRect resizedBounds() const override;
    void drawAfterResize() override;

private:
    LineRenderOptions renderOptions() const;
    void drawTopRow();
    void clearPane();
    const std::string* nextParam();

    // Moving (reader_navigation.cpp).
    void gotoNext(bool forward);
    void gotoEnd(bool last);
    void gotoUnread(bool forward);
    void gotoNumber();
    void toggleBookmark();
    void gotoBookmark();
    void gotoUpLink();
    void gotoDownLink();
    void endOfArea(bool forward);
    void nextAreaWithMail(bool forward);
    void moveArea(bool forward);
    bool switchArea(size_t index);
    // READsearchmanager, and the reader's move to a hit it found.
    void openSearch();
    void showSearchOutcome(const SearchOutcome& outcome);
    void scrollLines(int delta);
    void scrollTo(int top);

    // Settings and tags (reader_settings.cpp).
    void toggleView(bool kludge, bool hidden);
    void togglePageBar();
    void toggleRot13();
    void styleCodeMenu();
    void twitMenu();
    void toggleUnread();
    void changeAka();
    void changeEmail();
    void changeTextChoice(int command);
    void changeTemplate();
    void changeXlat();
    void changeUserName();
    void copyMoveForward();
    void deleteMessage();
    void tagMenu();
    void toggleTag();
    void fidoRenumber();
    void findText();
    bool runService(int command);
    // READmemreadbody and READmemreadrealbody: another text shown as the body.
    void showOtherBody(int command);
};

// Skips separators; the index after (before) `from`, cyclic; `from` when the
// table holds nothing else.
size_t adjacentArea(const std::vector<AreaDef>& areas, size_t from, bool forward);
