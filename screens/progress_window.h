#pragma once
// The progress window of the bulk operations (scans, deleting, copying): 61
// columns by 4 rows in the middle of the screen, a title in the frame, one
// line of text and a bar of done / total. It lives in the one slot it shares
// with the wait box, so closeWaitBox() (or closeProgressWindow) removes it.

#include <string>

#include "ui/views.h"

class TProgressWindow : public TFramedArea {
public:
    explicit TProgressWindow(const std::string& title);
    void drawFrame() override;
    // The text line, cut to the window.
    void setLine(const std::string& text);
    // The bar: done x (width - 4) / total cells filled.
    void setProgress(long done, long total);

    std::string title;
    std::string line;
    long done = 0;
    long total = 0;

private:
    void drawLine();
    void drawBar();
};

// Opens a progress window in the feedback slot (closing a wait box that is open).
TProgressWindow* openProgressWindow(const std::string& title);
// The progress window in the slot, null when none is open.
TProgressWindow* progressWindow();
void closeProgressWindow();
