/*
 * Forks a child that runs the given argument vector with its output sent to a file in a scratch
 * directory, and polls until the child ends or the time limit passes. The file is read back only
 * after the wait, so a program that prints a lot never blocks on a full pipe. programOnPath starts
 * nothing; it only tells whether a name resolves to an executable regular file.
 */
#include "tests/interop/support/run_program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "tests/interop/support/temp_dir.h"

bool programOnPath(const std::string& name) {
    if (name.find('/') != std::string::npos) return ::access(name.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    std::string list = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // The `<=` lets a trailing empty entry be tried: "/bin:" has size 5, its colon is at 4, so
    // start becomes 5 and the loop runs once more. An empty entry stands for the current
    // directory.
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        std::string candidate = (end > start ? list.substr(start, end - start) : std::string(".")) + "/" + name;
        struct stat st {};
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

ProgramResult runProgram(const std::vector<std::string>& args, const std::string& workDir, int timeoutSeconds) {
    ProgramResult result;
    if (args.empty()) return result;
    TempDir scratch("lectrn-run");
    if (!scratch.valid()) return result;
    const std::string outputPath = scratch / "output";
    int out = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (out < 0) return result;

    // Only pointers into args are stored, so args must stay unchanged until the exec.
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    pid_t child = ::fork();
    if (child < 0) {
        ::close(out);
        return result;
    }
    if (child == 0) {
        // Own process group, so a time-out can stop the program and its helpers.
        ::setpgid(0, 0);
        int in = ::open("/dev/null", O_RDONLY);
        if (in >= 0) ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(out, 2);
        if (!workDir.empty() && ::chdir(workDir.c_str()) != 0) ::_exit(126);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out);
    result.started = true;

    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    int status = 0;
    for (;;) {
        pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child) break;
        if (done < 0 && errno != EINTR) break;
        if (std::chrono::steady_clock::now() >= deadline) {
            result.timedOut = true;
            ::kill(-child, SIGKILL);
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!result.timedOut && WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
    // The child exits with 127 when execvp fails, so that code takes back the started flag. A
    // time-out keeps started true and exitStatus at -1.
    if (result.exitStatus == 127) result.started = false;
    result.output = readFile(outputPath);
    return result;
}
