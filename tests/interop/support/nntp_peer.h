#pragma once
// jamnntpd as a test peer: the server started for one test on 127.0.0.1 and a
// high port, the few lines of NNTP a test speaks to it, and articles split
// into headers and body.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/interop/support/temp_dir.h"

namespace nntp_peer {

using Clock = std::chrono::steady_clock;

// jamnntpd running for the test's time only, on 127.0.0.1 and a high port.
class NntpServer {
public:
    NntpServer(const TempDir& dir, const std::string& groupsLine) {
        writeFile(dir / "groups", groupsLine + "\n");
        writeFile(dir / "allow", "127.0.0.1 * *\n");
        writeFile(dir / "users", "");
        // No character translation: the bytes of the base go out as they are.
        writeFile(dir / "xlat", "read * unknown-8bit\npost * \"\"\n");
        for (int attempt = 0; attempt < 5 && pid_ <= 0; ++attempt) {
            port_ = 42000 + int((::getpid() * 7919 + attempt * 104729 +
                                 Clock::now().time_since_epoch().count()) % 18000);
            start(dir);
        }
    }
    ~NntpServer() { stop(); }
    NntpServer(const NntpServer&) = delete;
    NntpServer& operator=(const NntpServer&) = delete;

    bool running() const { return pid_ > 0; }
    int port() const { return port_; }

private:
    void start(const TempDir& dir) {
        std::vector<std::string> args = {"jamnntpd", "-port", std::to_string(port_), "-groups", dir / "groups",
                                         "-allow", dir / "allow", "-users", dir / "users", "-xlat", dir / "xlat",
                                         "-logfile", dir / "jamnntpd.log", "-noecholog", "-def_showto", "off",
                                         "-def_flowed", "off", "-max", "2"};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t child = ::fork();
        if (child < 0) return;
        if (child == 0) {
            ::setpgid(0, 0);
            ::execvp(argv[0], argv.data());
            ::_exit(127);
        }
        pid_ = child;
        // Ready when it accepts a connection; gone when the port was taken.
        auto deadline = Clock::now() + std::chrono::seconds(5);
        while (Clock::now() < deadline) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = 0;
                return;
            }
            int fd = connectTo(port_);
            if (fd >= 0) {
                ::close(fd);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        stop();
    }

    void stop() {
        if (pid_ <= 0) return;
        ::kill(-pid_, SIGTERM);
        ::kill(pid_, SIGTERM);
        auto deadline = Clock::now() + std::chrono::seconds(3);
        int status = 0;
        while (::waitpid(pid_, &status, WNOHANG) == 0) {
            if (Clock::now() >= deadline) {
                ::kill(-pid_, SIGKILL);
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        pid_ = 0;
    }

public:
    static int connectTo(int port) {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return -1;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(uint16_t(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            return -1;
        }
        timeval timeout{10, 0};  // no read may hang the test
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        return fd;
    }

private:
    pid_t pid_ = 0;
    int port_ = 0;
};

// The few lines of NNTP the test needs.
class NntpClient {
public:
    explicit NntpClient(int port) : fd_(NntpServer::connectTo(port)) {}
    ~NntpClient() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool connected() const { return fd_ >= 0; }

    // One line without its CR LF; empty with ok = false when the connection ends.
    std::string readLine(bool* ok = nullptr) {
        std::string line;
        for (;;) {
            size_t end = buffer_.find("\r\n");
            if (end != std::string::npos) {
                line = buffer_.substr(0, end);
                buffer_.erase(0, end + 2);
                if (ok) *ok = true;
                return line;
            }
            char chunk[4096];
            ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n <= 0) {
                if (ok) *ok = false;
                return {};
            }
            buffer_.append(chunk, size_t(n));
        }
    }
    bool send(const std::string& text) {
        return ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL) == ssize_t(text.size());
    }
    std::string command(const std::string& line) {
        if (!send(line + "\r\n")) return {};
        return readLine();
    }
    // The lines of a multi-line answer up to the lone ".", dot-stuffing undone.
    std::vector<std::string> readBlock() {
        std::vector<std::string> lines;
        for (;;) {
            bool ok = false;
            std::string line = readLine(&ok);
            if (!ok || line == ".") break;
            if (line.rfind("..", 0) == 0) line.erase(0, 1);
            lines.push_back(line);
        }
        return lines;
    }

private:
    int fd_;
    std::string buffer_;
};

struct Article {
    std::map<std::string, std::string> headers;
    std::vector<std::string> body;
};

inline Article splitArticle(const std::vector<std::string>& lines) {
    Article a;
    size_t i = 0;
    for (; i < lines.size() && !lines[i].empty(); ++i) {
        size_t colon = lines[i].find(": ");
        if (colon != std::string::npos) a.headers[lines[i].substr(0, colon)] = lines[i].substr(colon + 2);
    }
    for (++i; i < lines.size(); ++i) a.body.push_back(lines[i]);
    return a;
}


}  // namespace nntp_peer
