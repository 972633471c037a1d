#pragma once
// The area list: the first screen of the program and the area picker of the
// other screens. One area per row in the AREALISTFORMAT columns, with a quick
// search line above, group separators, tags and display modes.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "screens/area_list_format.h"
#include "screens/program_context.h"
#include "ui/views.h"

class TPageBar;

enum AreaDisplayMode : int {
    DisplayAll = 1,
    DisplayTagged = 2,
    DisplayNewMail = 4,
    DisplayTaggedNewMail = 6,
};

class TAreaList : public TSavedArea {
public:
    // fullScreen: the main list (row 0 to the row above the status row);
    // otherwise a picker in rect.
    TAreaList(ProgramContext& program, const TRect& rect, bool fullScreen);
    ~TAreaList() override;

    ProgramContext& program;
    std::string searchText;
    std::vector<size_t> visible;  // area-table indices, one per visible row
    int top = 0;
    int selected = -1;
    int searchColumn = 0;
    bool fullScreen;
    bool boardNumbers = false;
    int displayMode = DisplayAll;
    std::unique_ptr<TPageBar> pageBar;
    int lastDirection = 1;

    int visibleCount() const { return int(visible.size()); }
    int rowsShown() const { return height - 3; }
    // The area of a visible row, null outside the list.
    AreaDef* areaAt(int row);
    bool isSeparatorRow(int row) const;
    // The area-table index of the selected row, -1 when nothing is selected.
    int selectedArea() const;

    // Drawing.
    void draw();
    void drawFrame();
    void drawSearchLine();
    void drawRows();
    void drawRow(int row);

    // The visible rows for displayMode; a mode nobody qualifies for shows its
    // message and falls back to all areas. The selected area stays selected
    // when it is still visible, else row 0; then past separators.
    void rebuildVisible();
    void setDisplayMode(int mode);
    // Selects the row that shows areaIndex (row 0 when it is not visible).
    void selectArea(size_t areaIndex);
    // Moves the selection to row (clamped), top following; redraws what changed.
    void moveTo(int row);
    // The first selectable row from row in direction dir (no wrapping); -1 when none.
    int selectableFrom(int row, int dir) const;

    // The modal loop; returns CommandOpenReader, CommandOpenList or CommandQuit.
    int run();

    // The main list covers the resized screen; columns, page length and
    // page bar follow, the selected row stays in view.
    TRect resizedBounds() const override;
    void drawAfterResize() override;

    // Quick search: a typed character or Backspace.
    void searchKey(int code);
    // A key without a command here: the reader's new message key writes into the selected area.
    void newMessageKey(int key);
    void runSearch();
    void clearSearch();

private:
    std::vector<AreaColumn> columns_;
    bool handleCommand(int command, int& result);
    void moveStep(int dir);
    // A click selects a row, a click on the selected row is Enter, the wheel moves.
    void onMouse(const UiEvent& event);
    void jumpNewMail();
    void jumpGroup();
    void toggleTag();
    void setPageBar();
    void layOut();
    void askExit(int& result);
};

// The modal loop of a list: CommandOpenReader, CommandOpenList or CommandQuit.
int runAreaList(TAreaList& list);

// The area picker of other screens: display mode 1, preselect selected (-1
// none). The chosen area's table index, or -1 when it was left with Esc/quit.
int pickArea(ProgramContext& program, int preselect, const TRect& rect);

// Marks one area as read: its last-read number becomes its message count, in
// the base too. False when the base did not open (the failure was shown).
bool catchUpArea(ProgramContext& program, size_t areaIndex);

// AREAcatchup with the parameters of its binding ("[tagged]", "[untagged]",
// "[group] X", "[group] #n" or a tag pattern); without parameters the selected area.
void catchUpAreas(TAreaList& list, const std::vector<std::string>& params);

// The search weight of a tag for a typed text: the position of text in tag,
// else 7FFF (hex) minus the number of leading characters both share.
int32_t searchWeight(const std::string& tag, const std::string& text);
