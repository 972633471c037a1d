/*
 * Runs a program inside a tmux server of its own and drives it by running the tmux client once for
 * each request. Requests to the server pass through the member tmux, which adds the session's
 * socket and config file and hands the command to runProgram. start must come first, since it
 * writes the config and creates the session that target_ names. Input goes out as send-keys
 * commands, the screen comes back from capture-pane, and the waits poll until their condition
 * holds or the deadline passes.
 */
#include "tmux_session.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

extern char** environ;

namespace {

// Runs a program with arguments, no shell; its standard output is collected
// when output is given, else thrown away (a tmux server started by the
// command would otherwise keep the pipe open for ever).
int runProgram(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
               std::string* output) {
    int pipeFds[2];
    // Close-on-exec keeps the pipe's own descriptors out of the child. The copy that dup2 puts on
    // descriptor 1 lacks that flag, so it survives the exec.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output) posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    else posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);

    std::vector<std::string> env;
    // The child gets the parent's environment without the names that extraEnv sets. Comparing eq +
    // 1 characters takes in the '=', so "LANG=C.UTF-8" replaces LANG but leaves LANGUAGE alone.
    for (char** e = environ; *e; ++e) {
        bool replaced = false;
        for (const std::string& extra : extraEnv) {
            size_t eq = extra.find('=');
            if (std::strncmp(*e, extra.c_str(), eq + 1) == 0) replaced = true;
        }
        if (!replaced) env.push_back(*e);
    }
    for (const std::string& extra : extraEnv) env.push_back(extra);
    // posix_spawnp wants arrays of writable char pointers ended by a null. These point into env
    // and argCopy, so neither may change or go away before the spawn.
    std::vector<char*> envp, args;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argCopy = argv;
    for (std::string& a : argCopy) args.push_back(a.data());
    args.push_back(nullptr);

    pid_t pid = 0;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to give up its write end before it reads, or read would never report the end
    // of the data. Without output the child holds no write end either, and the loop below ends at
    // once.
    close(pipeFds[1]);
    if (rc != 0) {
        close(pipeFds[0]);
        return -1;
    }
    // The pipe is emptied before waitpid: a child with more output than the pipe holds would block
    // in write and never end.
    char buffer[4096];
    ssize_t n;
    std::string out;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) out.append(buffer, size_t(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (output) *output = out;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Given to each tmux command of a session, so that the caller's own locale does not decide how
// text is encoded.
const std::vector<std::string> kUtf8Env = {"LANG=C.UTF-8", "LC_ALL=C.UTF-8"};

}  // namespace

// mkdtemp fills in the X's in place, hence the local array. If it fails, directory_ stays empty;
// start refuses to run then and the destructor removes nothing.
TmuxSession::TmuxSession() {
    char pattern[] = "/tmp/lectern-e2e-XXXXXX";
    if (mkdtemp(pattern)) directory_ = pattern;
    socket_ = directory_ + "/tmux.sock";
    config_ = directory_ + "/tmux.conf";
}

TmuxSession::~TmuxSession() {
    if (started_) tmux({"kill-server"});
    if (!directory_.empty()) {
        // rmdir takes only an empty folder, so the socket and the config file have to go first.
        unlink(socket_.c_str());
        unlink(config_.c_str());
        rmdir(directory_.c_str());
    }
}

bool TmuxSession::available() {
    std::string out;
    return runProgram({"tmux", "-V"}, {}, &out) == 0 && out.rfind("tmux", 0) == 0;
}

bool TmuxSession::tmux(const std::vector<std::string>& args, std::string* output) {
    // The options here belong to tmux itself and must stand before the command name in args. tmux
    // reads the config file only when a server starts, so later requests merely repeat its name.
    std::vector<std::string> argv = {"tmux", "-u", "-S", socket_, "-f", config_};
    argv.insert(argv.end(), args.begin(), args.end());
    int rc = runProgram(argv, kUtf8Env, output);
    if (rc != 0) error_ = "tmux " + (args.empty() ? std::string() : args[0]) + " failed";
    return rc == 0;
}

bool TmuxSession::start(const std::vector<std::string>& argv, int columns, int rows,
                        const std::string& termType, const std::vector<std::string>& environment) {
    if (directory_.empty()) {
        error_ = "no temporary folder";
        return false;
    }
    // -d leaves the session detached, so the test needs no terminal and the size comes from -x and
    // -y. The name e2e must agree with target_ and with the target in resize.
    std::vector<std::string> args = {"new-session", "-d", "-s", "e2e", "-x", std::to_string(columns),
                                     "-y", std::to_string(rows), "-e", "TERM=" + termType};
    for (const std::string& e : environment) {
        args.push_back("-e");
        args.push_back(e);
    }
    args.insert(args.end(), argv.begin(), argv.end());
    {
        // The program's TERM, and keep the pane when it ends so its last screen can be read.
        std::ofstream conf(config_);
        // The enclosing block closes the stream, so the settings are on disk before tmux starts.
        // With the status line off the pane has every row of the window, and the program sees the
        // size asked for.
        conf << "set -g default-terminal \"" << termType << "\"\n"
             << "set -g remain-on-exit on\n"
             << "set -g status off\n";
    }
    started_ = true;  // a failed start may still have left a server
    return tmux(args);
}

bool TmuxSession::sendKeys(const std::vector<std::string>& keys) {
    std::vector<std::string> args = {"send-keys", "-t", target_};
    args.insert(args.end(), keys.begin(), keys.end());
    return tmux(args);
}

// Success means only that tmux took the request. The program redraws in its own time, so a caller
// has to poll the screen afterwards.
bool TmuxSession::resize(int columns, int rows) {
    return tmux({"resize-window", "-t", "e2e", "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

// -l turns off the lookup of key names: "Enter" is typed as five letters, not pressed as a key.
bool TmuxSession::sendText(const std::string& text) { return tmux({"send-keys", "-t", target_, "-l", text}); }

bool TmuxSession::sendBytes(const std::string& bytes) {
    std::vector<std::string> args = {"send-keys", "-t", target_, "-H"};
    char hex[4];
    // Unsigned, so that a byte such as 0xE2 prints as "e2"; a negative char would be widened and
    // print as more than two digits.
    for (unsigned char b : bytes) {
        std::snprintf(hex, sizeof hex, "%02x", b);
        args.push_back(hex);
    }
    return tmux(args);
}

// SGR mouse reports count cells from 1, hence the + 1: click(0, 4) sends ESC[<0;1;5M for the press
// and the same with a small m for the release.
bool TmuxSession::click(int column, int row) {
    const std::string at = std::to_string(column + 1) + ";" + std::to_string(row + 1);
    return sendBytes("\x1b[<0;" + at + "M\x1b[<0;" + at + "m");
}

// The wheel is reported as button 64 (up) or 65 (down) and has no release, so one report is
// enough: wheel(false, 2, 0) sends ESC[<65;3;1M.
bool TmuxSession::wheel(bool up, int column, int row) {
    return sendBytes("\x1b[<" + std::string(up ? "64;" : "65;") + std::to_string(column + 1) + ";" +
                     std::to_string(row + 1) + "M");
}

std::string TmuxSession::paneFormat(const std::string& format) {
    std::string out;
    // An empty result can mean a failed command or a format that expands to nothing; lastError
    // changes only for the first.
    if (!tmux({"display-message", "-p", "-t", target_, format}, &out)) return {};
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

std::string TmuxSession::capture() {
    std::string out;
    // -p prints the text instead of storing it in a paste buffer. Without -S the capture starts at
    // the first visible row.
    tmux({"capture-pane", "-p", "-t", target_}, &out);
    return out;
}

std::string TmuxSession::captureWithColours() {
    std::string out;
    tmux({"capture-pane", "-p", "-e", "-N", "-t", target_}, &out);
    return out;
}

std::string TmuxSession::captureWithHistory() {
    std::string out;
    // "-S -" moves the start of the capture to the oldest line of the history.
    tmux({"capture-pane", "-p", "-S", "-", "-t", target_}, &out);
    return out;
}

namespace {

// Every wait ends as soon as its condition holds, so a generous limit costs
// nothing when the test passes; it only keeps a slow, loaded machine (two cores
// running a sanitizer build) from failing a test that would have passed.
constexpr int kPatience = 4;

// The caller's limit is stretched by kPatience, so 5000 ms become 20 seconds. The steady clock
// keeps a wait unaffected when the system time is set.
std::chrono::steady_clock::time_point deadline(int timeoutMs) {
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(int64_t(timeoutMs) * kPatience);
}

}  // namespace

// The screen is tested before the clock, so ready runs at least once even with a limit of 0. It
// can run many times, each on a new capture, and must not rely on what an earlier call left
// behind.
bool TmuxSession::waitForScreen(const std::function<bool(const std::string& screen)>& ready, int timeoutMs) {
    auto end = deadline(timeoutMs);
    do {
        if (ready(capture())) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

bool TmuxSession::waitForText(const std::string& text, int timeoutMs) {
    return waitForScreen([&](const std::string& screen) { return screen.find(text) != std::string::npos; },
                         timeoutMs);
}

bool TmuxSession::waitForNoText(const std::string& text, int timeoutMs) {
    return waitForScreen([&](const std::string& screen) { return screen.find(text) == std::string::npos; },
                         timeoutMs);
}

namespace {

// A process that has ended but is not yet reaped keeps its status in the last
// field of /proc/PID/stat, in the form waitpid reports it. Nothing when the
// process is not such a zombie.
std::optional<int> zombieStatus(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(in, stat)) return std::nullopt;
    // The program's name stands in parentheses and may itself contain spaces or ')', so the search
    // runs from the end. The state letter follows two characters later: in "42 (a b) Z 1" it is
    // the Z.
    const size_t name = stat.rfind(')');
    if (name == std::string::npos || name + 2 >= stat.size() || stat[name + 2] != 'Z') return std::nullopt;
    const size_t last = stat.find_last_of(' ');
    return std::atoi(stat.c_str() + last + 1);
}

// Folds a wait status into one number as shells do: an exit code stays as it is, while SIGTERM,
// signal 15, gives 143.
int shellStyleStatus(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace

int TmuxSession::waitForExit(int timeoutMs) {
    // tmux marks a pane dead when its terminal closes, and can take many
    // seconds on a loaded machine to reap the process and fill in its status;
    // meanwhile the status is read from the zombie itself.
    auto end = deadline(timeoutMs);
    do {
        std::string out;
        if (tmux({"display-message", "-p", "-t", target_,
                  "#{pane_dead}:#{pane_dead_status}:#{pane_dead_signal}:#{pane_pid}"},
                 &out) &&
            out.rfind("1:", 0) == 0) {
            // What follows "1:" is status, signal and process id, with the first two empty until
            // tmux knows them: "1:::4242" gives "", "" and "4242". The resize makes sure that the
            // three indexes below exist.
            std::vector<std::string> fields;
            std::istringstream in(out.substr(2));
            for (std::string field; std::getline(in, field, ':');) fields.push_back(field);
            fields.resize(3);
            if (!fields[0].empty()) return std::atoi(fields[0].c_str());
            if (const int signal = std::atoi(fields[1].c_str()); signal > 0) return 128 + signal;
            // If tmux reaps the process just before this, the zombie is gone and nothing is
            // returned; the next round then asks tmux again.
            if (std::optional<int> zombie = zombieStatus(std::atoi(fields[2].c_str())))
                if (const int status = shellStyleStatus(*zombie); status >= 0) return status;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < end);
    return -1;
}

int TmuxSession::panePid() {
    std::string out;
    if (!tmux({"display-message", "-p", "-t", target_, "#{pane_pid}"}, &out)) return -1;
    // atoi gives 0 for text that is no number, which the next line turns into -1.
    const int pid = std::atoi(out.c_str());
    return pid > 0 ? pid : -1;
}

void TmuxSession::hangUp() {
    if (started_) tmux({"kill-server"});
    // Keeps the destructor from sending a second kill-server; it still removes the files and the
    // folder.
    started_ = false;
}
