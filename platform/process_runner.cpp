/*
 * Spawns a program directly from its argument list, waits for it to end and reports how it went.
 * Both entry points share one routine, and only the presence of input makes it set up a pipe,
 * silence the child's output and ignore SIGPIPE. The order runs from ignoring signals through
 * spawning, feeding and waiting to restoring the old dispositions. Those dispositions belong to
 * the whole process, not to the calling thread.
 */
#include "platform/process_runner.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace {

// Writes all of input to fd; stops early when the reader went away.
void feed(int fd, const std::string& input) {
    for (size_t done = 0; done < input.size();) {
        const ssize_t n = ::write(fd, input.data() + done, input.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += size_t(n);
    }
}

ProcessResult spawnAndWait(const std::vector<std::string>& argv, const std::string* input) {
    ProcessResult result;
    if (argv.empty() || argv.front().empty()) {
        result.error = ENOENT;
        return result;
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction oldInt {}, oldQuit {}, oldPipe {};
    // Ignored before the spawn, so that an interrupt arriving while the child starts cannot end
    // this process.
    sigaction(SIGINT, &ignore, &oldInt);
    sigaction(SIGQUIT, &ignore, &oldQuit);
    // A child that ends before reading all its input must not end us.
    if (input) sigaction(SIGPIPE, &ignore, &oldPipe);

    int pipeEnds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input) {
        // Close-on-exec keeps the child from inheriting the write end, which would stop it from
        // ever seeing the end of its input; the copy that dup2 makes on standard input stays open.
        if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
            result.error = errno;
            posix_spawn_file_actions_destroy(&actions);
            sigaction(SIGINT, &oldInt, nullptr);
            sigaction(SIGQUIT, &oldQuit, nullptr);
            sigaction(SIGPIPE, &oldPipe, nullptr);
            return result;
        }
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], STDIN_FILENO);
        // A program fed from here runs behind the screen: what it says would
        // land between the cells, so it goes nowhere and its exit status speaks.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    // Ignored signals stay ignored across exec, so the child needs these put back to their
    // defaults by name.
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGQUIT);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    pid_t child = 0;
    // The error number is the return value here; errno is not consulted.
    const int error = posix_spawnp(&child, args[0], &actions, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (input) {
        ::close(pipeEnds[0]);
        // The parent's read end is closed by now, so a write to a child that is gone fails with
        // EPIPE rather than blocking on a full pipe.
        if (error == 0) feed(pipeEnds[1], *input);
        ::close(pipeEnds[1]);
    }
    if (error != 0) {
        result.error = error;
    } else {
        result.started = true;
        int status = 0;
        pid_t done;
        do {
            done = waitpid(child, &status, 0);
        } while (done < 0 && errno == EINTR);
        // A child killed by SIGKILL, signal 9, gives 137; if waitpid fails, exitStatus keeps its
        // -1.
        if (done == child) {
            if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
            else if (WIFSIGNALED(status)) result.exitStatus = 128 + WTERMSIG(status);
        }
    }
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGQUIT, &oldQuit, nullptr);
    if (input) sigaction(SIGPIPE, &oldPipe, nullptr);
    return result;
}

}  // namespace

ProcessResult runProcess(const std::vector<std::string>& argv) { return spawnAndWait(argv, nullptr); }

ProcessResult runProcess(const std::vector<std::string>& argv, const std::string& input) {
    return spawnAndWait(argv, &input);
}
