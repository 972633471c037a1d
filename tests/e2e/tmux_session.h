#pragma once
// Drives a program in a private tmux server for end-to-end tests: start it in
// a pane of a given size, type keys, read the screen back.
//
// Each session has its own socket in a temporary folder, so tests never touch
// a tmux the user runs, and the destructor ends that server only.

#include <functional>
#include <string>
#include <vector>

class TmuxSession {
public:
    TmuxSession();
    ~TmuxSession();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    // tmux can be run on this machine.
    static bool available();

    // Starts argv (no shell) in a new pane of columns x rows with TERM set to
    // termType; extra environment entries are "NAME=value". The pane stays
    // after the program ends so that its last screen can be read.
    bool start(const std::vector<std::string>& argv, int columns = 80, int rows = 25,
               const std::string& termType = "xterm-256color",
               const std::vector<std::string>& environment = {});

    // Keys by tmux's names ("Escape", "C-q", "M-a", "Up", "F10", "Enter").
    bool sendKeys(const std::vector<std::string>& keys);
    // The window (and its pane) changes its size; the program gets SIGWINCH.
    bool resize(int columns, int rows);
    // Text typed as it is.
    bool sendText(const std::string& text);
    // Bytes as the terminal would send them, untouched by tmux.
    bool sendBytes(const std::string& bytes);
    // What xterm sends for a click of the left button (press and release)
    // and for a notch of the wheel at a cell (counted from 0), in the SGR form.
    bool click(int column, int row);
    bool wheel(bool up, int column, int row);
    // A tmux format expanded for the pane ("#{alternate_on}", "#{mouse_any_flag}").
    std::string paneFormat(const std::string& format);

    // The visible screen as UTF-8 text, one line per row.
    std::string capture();
    // The visible screen with the colours and attributes as SGR sequences,
    // every cell of every row (spaces at line ends kept).
    std::string captureWithColours();
    // The same with the lines that scrolled off the top.
    std::string captureWithHistory();
    // Waits (polling the screen) until it contains text; false after timeoutMs.
    bool waitForText(const std::string& text, int timeoutMs = 5000);
    bool waitForNoText(const std::string& text, int timeoutMs = 5000);
    // Waits until ready accepts the screen (as capture() gives it).
    bool waitForScreen(const std::function<bool(const std::string& screen)>& ready, int timeoutMs = 5000);
    // Waits until the program has ended and tmux has its status: the exit
    // status, 128 + the signal that ended it, or -1 on time-out.
    int waitForExit(int timeoutMs = 5000);

    // The process id of what the pane runs (the program itself when it was
    // started without a shell or by one that execs it), -1 when there is none.
    int panePid();
    // Ends the tmux server, which closes the pane's terminal under the program
    // as a dropped connection does.
    void hangUp();

    const std::string& lastError() const { return error_; }

private:
    bool tmux(const std::vector<std::string>& args, std::string* output = nullptr);

    std::string directory_;
    std::string socket_;
    std::string config_;
    std::string target_ = "e2e:0.0";
    bool started_ = false;
    std::string error_;
};
