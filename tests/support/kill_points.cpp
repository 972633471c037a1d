/*
 * Ends a forked child with SIGKILL just before a chosen change of a file and tells the parent how
 * the child ended. The child sets a counter after the fork, the replacement write and rename
 * functions count it down, and the parent reads the outcome from the wait status.
 */
#include "tests/support/kill_points.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace {

// Changes the child may still make; 0 when nothing is counted (the parent).
int gChangesLeft = 0;

// With a count of 3, two changes go through and the third is never made. A count of 0 or less
// never kills.
void beforeChange() {
    if (gChangesLeft <= 0) return;
    gChangesLeft = gChangesLeft - 1;
    if (gChangesLeft == 0) ::kill(::getpid(), SIGKILL);
}

bool isRegularFile(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

extern "C" {

ssize_t pwrite(int fd, const void* buffer, size_t length, off_t offset) {
    beforeChange();
    // The raw system call does the work; calling pwrite by name would come straight back into this
    // function.
    return ssize_t(::syscall(SYS_pwrite64, fd, buffer, length, offset));
}

ssize_t write(int fd, const void* buffer, size_t length) {
    // Output to a pipe or terminal is not counted, so messages do not shift the kill point.
    if (gChangesLeft > 0 && isRegularFile(fd)) beforeChange();
    return ssize_t(::syscall(SYS_write, fd, buffer, length));
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) {
    beforeChange();
    return int(::syscall(SYS_renameat2, fromDir, from, toDir, to, flags));
}

int rename(const char* from, const char* to) {
    beforeChange();
    return int(::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, 0));
}

}  // extern "C"

KillOutcome runKilledAt(int n, const std::function<void()>& body) {
    std::fflush(nullptr);  // nothing buffered here is written twice
    const pid_t child = ::fork();
    if (child < 0) return KillOutcome::Failed;
    if (child == 0) {
        // Set after the fork, so the parent's own counter stays 0 and its writes are not counted.
        gChangesLeft = n;
        body();
        ::_exit(0);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return KillOutcome::Failed;
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return KillOutcome::Killed;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return KillOutcome::Finished;
    return KillOutcome::Failed;
}
