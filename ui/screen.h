#pragma once
// The screen and the keyboard as the views see them.
//
// One screen is open at a time, on a Terminal backend (curses for real use, a
// MemoryTerminal in tests). Drawing goes through the line buffer: an operation
// fills cells from some index (normally 0) and flushRows copies the first
// cells to one or more rows of the screen. Saved regions are read back from
// the screen's cells.
//
// The layout size (screenColumns x screenRows) starts as the terminal's size;
// limitScreenSize (the -sw/-sh options) confines it to a smaller top-left part.
//
// The program opens it through a UiSession (ui/ui_session.h), which also
// binds the texts, the colour table and the input histories:
//     CursesTerminal terminal({.codePage = codePage});
//     if (!terminal.open()) { report terminal.lastError(); }
//     UiSession ui(terminal, &texts, colourTable.slots.data(), &histories);
//     limitScreenSize(columnsOption, rowsOption);             // 0: not given
//     ...
//     (the session's end closes the screen)
//     terminal.close();

#include <cstdint>
#include <vector>

#include "platform/key_codes.h"
#include "platform/terminal.h"
#include "ui/colours.h"

// Opens the screen on a terminal that is already open; the terminal must
// outlive the screen. Opening again replaces the previous screen.
void screenOpen(Terminal& terminal);
// Shows the normal cursor and lets go of the terminal (which stays open).
void screenClose();
bool screenIsOpen();
Terminal* screenTerminal();

// Size of the layout. 0 when no screen is open.
int screenColumns();
int screenRows();
// Confines the layout to columns x rows; a value of 0 or less keeps that
// dimension, a value larger than the terminal is limited to the terminal.
void limitScreenSize(int columns, int rows);
// After the terminal changed its size: the layout follows it (within the
// limits above); true when it changed. readKey calls it while it waits and
// then hands out keys::Resized, so a window can lay itself out again.
bool followTerminalSize();

// The code page of the cells (CODEPAGE): texts from outside the program, such
// as file names in UTF-8, are shown through it.
void setScreenCodePage(int codePage);
int screenCodePage();

// The colour table in use (a default one until the program binds its own).
UiColours& screenColours();
// Attribute of a colour reference: low byte = attribute of slot (ref & 255);
// for ref >= 255 the high byte = attribute of slot ref / 255.
uint16_t colourOf(int reference);

// Drawing.
void clearScreen();
void fillCells(int index, int count, unsigned char ch, unsigned char attr);
void putText(int index, const char* text, unsigned char attr);
// As putText; the character 08 is not drawn but switches between the low and the
// high byte of pair (low first).
void putMarkedText(int index, const char* text, uint16_t pair);
void flushRows(int x, int y, int count, int rows);
void drawBox(int x, int y, int width, int height, unsigned char attr, int style);
// Cells of the line buffer (for tests and for views that compose a row there).
Cell* lineBuffer();
int lineBufferSize();

// Saved regions: height rows of width cells, row after row.
void saveRegion(int x, int y, int width, int height, Cell* cells);
void restoreRegion(int x, int y, int width, int height, const Cell* cells);
std::vector<Cell> saveRegion(int x, int y, int width, int height);

// Rows y+1..y+height-1 one up / rows y..y+height-2 one down; the uncovered row
// keeps its old contents.
void scrollRegionUp(int x, int y, int width, int height);
void scrollRegionDown(int x, int y, int width, int height);

// Shows what was drawn now; the keyboard calls do it before they wait.
void updateScreen();

// Around a program that uses the terminal itself (editor, shell): the terminal
// goes back to its normal state, and afterwards the whole screen is drawn again.
void suspendScreen();
void resumeScreen();

// Cursor.
struct CursorState {
    int32_t column = 0;
    int32_t row = 0;
    int32_t startLine = 0;
    int32_t endLine = 0;
    int32_t width = 0;
    int32_t attribute = 0;  // -1 hidden
};
void setCursorPos(int x, int y);
// 0 hidden, 1 the normal shape, 2 block (overwrite mode).
void setCursorShape(int shape);
void saveCursor(CursorState& state);
void restoreCursor(const CursorState& state);

// Keyboard.
void keyboardOpen();
bool keyReady();
// The next key code, or 0 after waiting up to 10 ms without one; once after
// the layout followed a new terminal size, keys::Resized; for a click or the
// wheel, keys::Mouse (see lastMouseAction). Raw keys
// go through the E0 rules of the PC keyboard (the separate cursor block is
// reported like its keypad twin). Once the terminal reports a stop request,
// a key is always ready and it is Esc.
KeyCode readKey();
// What the mouse did when readKey last handed out keys::Mouse: a click of
// the left button or a notch of the wheel (MouseCode, ui/events.h) at a
// screen cell. Releases, drags and the other buttons are not handed out.
struct MouseAction {
    int32_t code = 0;
    int32_t x = 0;
    int32_t y = 0;
};
const MouseAction& lastMouseAction();
// A key read while the program could not take it: readKey hands such keys
// out again, in the order held, before the keyboard's (so they are
// translated as typed keys, unlike pushed ones).
void holdKey(KeyCode code);
// Keys delivered before the keyboard's, last pushed first.
void pushKey(int code);
int popKey();  // -1 when empty
bool hasPendingKeys();
