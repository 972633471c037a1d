#pragma once
// The ready-made dialogs, all centred in the INFO colours, and the feedback
// shown during longer operations. Each dialog returns after its box is
// destroyed and the screen under it restored. Without an open screen nothing
// waits for a key: a message goes to standard error, questions get "no".

#include <cstdint>
#include <functional>
#include <string>

class TDrawBuffer;
class TStringList;

// A message box; closes on Space, Enter, Esc, F10 or Ctrl-Enter. Lines are
// separated by line feeds; a line starting with 03 is centred.
void showMessage(const char* text);
inline void showMessage(const std::string& text) { showMessage(text.c_str()); }
// The same box, which also closes on the keys alsoCloses accepts (a key that
// quits the program must not wait until a failure was acknowledged); returns
// such a key when it closed the box, else 0.
int32_t showMessage(const std::string& text, const std::function<bool(int32_t key)>& alsoCloses);

// The text with every line longer than limit visible characters broken at
// its last blank within the limit (or at the limit where there is none), so
// that a box never grows past the screen and no end of a text is lost.
std::string wrapLines(const char* text, int limit);

// A yes/no box with the language's yes/no hint; true only for yes.
bool askYesNo(const char* text);

// A one-line input box. The text starts as buffer; on acceptance it goes back
// there and the result is true. buffer holds maxLength + 1 bytes. With a help
// topic, F1 shows that topic and the box runs again.
bool askString(const char* title, char* buffer, int maxLength, TStringList* history, int helpTopic);
bool askString(const char* title, std::string& text, int maxLength, TStringList* history, int helpTopic);

// The help viewer that askString calls for F1 (none: F1 only asks again).
void setHelpViewer(std::function<void(int topic)> viewer);

// The wait box: shown at once, left open while the work goes on. The wait box
// and a bulk operation's progress window share one slot, so only one of them
// is open at a time.
void showWaitBox();
// Destroys whichever of the two is open, restoring the screen.
void closeWaitBox();
// Puts a progress window into the slot (closing what was there); the slot
// owns it from now on.
void openFeedbackWindow(TDrawBuffer* window);
TDrawBuffer* feedbackWindow();

// Between the items of a bulk operation: refreshes the status-row clock and
// reads a key if one is ready; true if it was Esc (other keys are dropped).
bool escPressed();
