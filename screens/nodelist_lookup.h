#pragma once
// The nodelist lookup window: a list of nodes from the configured nodelist,
// positioned by what the user types (a sysop's name, or a full address), with
// the highlighted node's details on two lines above the list.
//
//     auto lookup = openLookup(rect, settings);   // null: no lookup (told)
//     lookup->setSearch("Public");
//     if (lookup->runLookup() == kLookupAccept) use(lookup->selectedName(), ...);

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "config/settings.h"
#include "nodelist/node_source.h"
#include "ui/views.h"

constexpr int32_t kLookupAccept = 0x7FF1;
constexpr int32_t kLookupCancel = 0x7FF0;
constexpr size_t kLookupSearchLimit = 79;

// Rows of the window above and below the list: frame, two detail lines, the
// separator under them, and the frame at the bottom.
constexpr int kLookupChromeRows = 5;

class TNodelistLookup : public TFramedArea {
public:
    TNodelistLookup(const TRect& rect, OpenedNodeSource opened, const FtnAddress& reference);

    // Positions the list on the text: a full address (read against the
    // reference address) in address order, anything else as a name.
    void setSearch(const std::string& text);
    // Runs the window until accept (kLookupAccept) or cancel (kLookupCancel);
    // the mouse as in every list.
    // A source that failed to open, or fails meanwhile, is told and cancels.
    int32_t runLookup();

    std::string selectedName() const;
    FtnAddress selectedAddress() const;

    // On a resized screen the window keeps its size and shows its rows again.
    void drawAfterResize() override { draw(); }

    // What the window shows (for its tests).
    const std::vector<NodeEntry>& rows() const { return rows_; }
    int highlighted() const { return highlight_; }
    const std::string& searchText() const { return search_; }

private:
    int pageRows() const { return std::max(1, height - kLookupChromeRows); }
    bool failed() const { return !source_ || source_->damaged(); }
    void showFailure() const;

    void standOn(NodeEntry found);
    void fillPage();
    bool moveCursorTo(int row);
    void lineDown();
    void lineUp();
    void toFirst();
    void toLast();
    void handleKey(int32_t key);
    // A click selects a row, a click on the selected row is true (accept);
    // the wheel moves a row.
    bool onMouse(const UiEvent& event);

    void draw();
    void drawDetails();
    void drawRow(int row);
    void drawSearch();

    OpenedNodeSource opened_;
    NodeSource* source_ = nullptr;
    FtnAddress reference_;
    std::string search_;
    std::vector<NodeEntry> rows_;
    int highlight_ = 0;
    int cursorRow_ = -1;  // the row the source's cursor stands on
};

// The window for the configured lookup, over rect. Without a configured
// lookup nothing is made and message 173 is shown.
std::unique_ptr<TNodelistLookup> openLookup(const TRect& rect, const Settings& settings);

// The whole lookup as composing uses it: a window over the screen above the
// status row, positioned on searchText; on accept the chosen node's sysop
// name and address are copied out and the result is true. On cancel (or when
// no lookup can be used) name and address are left alone.
bool lookupNodeOnScreen(const Settings& settings, const std::string& searchText, std::string& name,
                        FtnAddress& address);
