#pragma once
// The message list of an area visit: one message per row (number, sender,
// addressee, subject, date), all messages, the tagged ones or the reply tree,
// with a page of cached headers that scrolls one row at a time.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "config/area_settings.h"
#include "msgbase/msg_base.h"
#include "screens/area_visit.h"
#include "screens/header_box.h"
#include "screens/reply_tree.h"
#include "ui/views.h"

class TPageBar;

enum ListMode : int32_t {
    ListAll = 1,
    ListTagged = 2,
    ListTree = 4,
    ListModeMask = 7,
    ListModeSet = 0x100,  // the mode was chosen in this run
};

class TMessageList : public TSavedArea {
public:
    // Sets up the list for the visit's open base (the area's current message
    // from its last-read pointer) and draws the frame.
    explicit TMessageList(AreaVisit& visit, const ReaderRunner* reader = nullptr);
    // Stores the current message as the area's last-read message and restores
    // the screen.
    ~TMessageList() override;

    AreaVisit& visit;
    const ReaderRunner* reader;
    std::unique_ptr<THeaderBox> headerBox;
    MsgHeader boxHeader;  // the selected message read in full for the header box
    std::unique_ptr<std::vector<ReplyTreeEntry>> tree;
    int rowCount = 0;
    std::vector<MsgHeader> rows;
    int top = 1;          // list position of the first visible row
    int selectedRow = 0;
    int hScroll = 0;
    int hScrollMax = 0;
    std::unique_ptr<TPageBar> pageBar;
    int lastDirection = 1;
    bool realNumbers = false;

    MsgBase& base() { return *visit.base; }
    // The area the list was made for (the visit may have moved on).
    size_t listAreaIndex() const { return areaIndex_; }
    AreaDef& area() { return visit.area(); }
    // The area's settings record (the defaults outside groups).
    const AreaSettings& settingsFor() const;
    int mode() const;
    void setMode(int mode);
    // The number of positions: messages, tags or tree entries.
    int length();
    // The relative number of a list position, 0 outside the list.
    int32_t positionToRel(int position);
    // The list position of a relative number, 0 when it is not in the list.
    int relToPosition(int32_t rel);
    int visibleRows() const { return height - 3; }

    // The list covers the resized screen below its header box; the rows,
    // the page bar and the reply tree's scroll limit follow, the selected
    // message stays selected and in view.
    TRect resizedBounds() const override;
    void drawAfterResize() override;
    int selectedPosition() const { return top + selectedRow; }
    // The header of the selected row, null when nothing is loaded.
    const MsgHeader* selectedHeader() const;

    // The modal loop: CommandAreaList, CommandOpenReader or CommandQuit.
    int run();

    // Page loading and drawing.
    void loadPage(int from);
    void centreOn(int position);
    void draw();
    void drawFrame();
    void drawRows();
    void drawRow(int row);
    void drawEmpty();

    // Moving.
    void gotoPrev();
    void gotoNext();
    void pageUp();
    void pageDown();
    void gotoFirst();
    void gotoLast();
    void gotoLastRead();
    void gotoUnread(int dir);
    void gotoBookmark();
    void selectRow(int row);
    // A click selects a row, a click on the selected row is Enter, the wheel moves.
    void onMouse(const UiEvent& event);

    // The reply tree around rel (the tagged messages when there are tags);
    // false when it holds one entry or none (then TextNoReplyLinks and mode 1).
    bool buildTree(int32_t rel);
    // Rebuilds what mode needs around current and loads the page centred.
    void enter();

private:
    void readRow(int32_t rel, MsgHeader& row);
    bool handleCommand(int command, int& result);
    bool handleReaderKey(int key, int& result);
    void toggleTag();
    void toggleUnread();
    void runTagMenu();
    void tagRange();
    void replyTreeCommand();
    void showTitle(const MsgHeader* h);
    void updatePageBar();
    bool isUserName(const std::string& name) const;
    void layOut();

    size_t areaIndex_;
    bool firstRun_ = true;
};

// The area visit: see area_visit.h.
int visitArea(ProgramContext& program, size_t areaIndex, int code, const ReaderRunner& reader);
