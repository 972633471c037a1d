// A JAM base written here, served by Debian's jamnntpd over NNTP on the
// loopback interface: the articles must carry what we wrote, and an article
// posted through jamnntpd must read back here.
//
// Facts about the peer (Debian's amd64 build) that the test works around:
// - it takes an index entry to be 16 bytes (it is 8): it counts half the
//   messages and serves article n from entry 2n - 1, so of our four messages
//   articles 1 and 2 are messages 1 and 3;
// - it presents its own Message-IDs and gives the MSGID as X-JAM-MSGID;
// - its posts state a subfield length 8 bytes too large per subfield and a
//   message number of its own counting; the index position is what counts.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <thread>

#include "msgbase/jam/jam_base.h"
#include "msgbase/jam/jam_format.h"
#include "tests/interop/support/run_program.h"
#include "tests/interop/support/temp_dir.h"

namespace {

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

Article splitArticle(const std::vector<std::string>& lines) {
    Article a;
    size_t i = 0;
    for (; i < lines.size() && !lines[i].empty(); ++i) {
        size_t colon = lines[i].find(": ");
        if (colon != std::string::npos) a.headers[lines[i].substr(0, colon)] = lines[i].substr(colon + 2);
    }
    for (++i; i < lines.size(); ++i) a.body.push_back(lines[i]);
    return a;
}

std::vector<std::string> lineTexts(const TextLines& lines) {
    std::vector<std::string> out;
    for (const TextLine& line : lines) out.push_back(line.text);
    return out;
}

struct Written {
    const char* from;
    FtnAddress orig;
    const char* subject;
    const char* msgId;
    std::vector<std::string> body;
};

const Written kWritten[] = {
    {"Lectrn User", {2, 5020, 100, 0, ""}, "First article", "2:5020/100 0000abcd",
     {"Hello from lectrn", "", "Second paragraph", "--- lectrn", " * Origin: Test (2:5020/100)"}},
    {"Hidden One", {2, 5020, 100, 0, ""}, "Second", "2:5020/100 0000abce", {"x"}},
    {"Other User", {2, 5020, 100, 3, ""}, "Third article", "2:5020/100.3 0000abcf",
     {"Just one line", "--- lectrn", " * Origin: Test (2:5020/100.3)"}},
    {"Hidden Two", {2, 5020, 100, 0, ""}, "Fourth", "2:5020/100 0000abd0", {"y"}},
};

void writeBase(const std::string& path) {
    JamBase base(path, nameCrc("Lectrn User"));
    ASSERT_EQ(base.open(), 1) << base.lastError;
    base.setAreaKind(KindEcho);
    for (size_t i = 0; i < std::size(kWritten); ++i) {
        const Written& w = kWritten[i];
        MsgHeader& h = base.header;
        clearHeader(h);
        h.from = w.from;
        h.to = "All";
        h.subject = w.subject;
        h.orig = w.orig;
        h.written = DateTime{29, 58, 3, 28, 10, 123};  // Tue, 28 Nov 2023 03:58:29
        h.written.day += int32_t(i);
        h.attributes = AttrLocal;
        h.controlLines.push_back(TextLine{std::string("\x01MSGID: ") + w.msgId + "\n"});
        if (i == 0) h.controlLines.push_back(TextLine{"\x01TZUTC: 0300\n"});
        for (const std::string& line : w.body) h.bodyLines.push_back(TextLine{line + "\n"});
        ASSERT_EQ(base.write(0), 1) << base.lastError;
    }
}

}  // namespace

TEST(JamNntp, ServedArticlesCarryWhatWasWrittenAndPostsReadBack) {
    if (!programOnPath("jamnntpd"))
        GTEST_SKIP() << "jamnntpd is not on PATH (Debian package jamnntpd); skipping the interop test";
    TempDir dir("lectrn-jamnntpd");
    ASSERT_TRUE(dir.valid());
    const std::string path = dir / "echo";
    writeBase(path);
    if (HasFatalFailure()) return;

    NntpServer server(dir, "TEST.ECHO A 2:5020/100 " + path);
    ASSERT_TRUE(server.running()) << readFile(dir / "jamnntpd.log");
    NntpClient client(server.port());
    ASSERT_TRUE(client.connected());
    ASSERT_EQ(client.readLine().substr(0, 3), "200");
    ASSERT_EQ(client.command("GROUP TEST.ECHO"), "211 2 1 2 TEST.ECHO Group selected");

    const char* dates[] = {"Tue, 28 Nov 2023 03:58:29 +0300", "Thu, 30 Nov 2023 03:58:29 GMT"};
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        const Written& w = kWritten[2 * n - 2];
        ASSERT_EQ(client.command("ARTICLE " + std::to_string(n)).substr(0, 3), "220");
        Article a = splitArticle(client.readBlock());
        EXPECT_EQ(a.headers["Subject"], w.subject);
        EXPECT_EQ(a.headers["From"].substr(0, std::string(w.from).size()), w.from);
        EXPECT_EQ(a.headers["X-JAM-From"], std::string(w.from) + " <" + formatAddress(w.orig) + ">");
        EXPECT_EQ(a.headers["X-JAM-To"].substr(0, 4), "All ");
        EXPECT_EQ(a.headers["Date"], dates[n - 1]);
        EXPECT_EQ(a.headers["X-JAM-MSGID"], w.msgId);
        EXPECT_FALSE(a.headers["Message-ID"].empty());
        EXPECT_EQ(a.body, w.body);
    }

    ASSERT_EQ(client.command("POST").substr(0, 3), "340");
    ASSERT_TRUE(client.send("From: Poster Person <poster@example.org>\r\nNewsgroups: TEST.ECHO\r\n"
                            "Subject: Posted here\r\n\r\nPosted line one\r\nline two\r\n.\r\n"));
    ASSERT_EQ(client.readLine().substr(0, 3), "240") << readFile(dir / "jamnntpd.log");
    client.command("QUIT");

    auto readPosted = [&](JamBase& base) {
        EXPECT_EQ(base.select(5), 1);
        EXPECT_EQ(base.read(ReadText), 1) << base.lastError;
        std::vector<std::string> lines = lineTexts(base.header.bodyLines);
        for (std::string& l : lines) {
            if (l.rfind("\x01MSGID: 2:5020/100 ", 0) == 0) l = "\x01MSGID: 2:5020/100 SERIAL\n";
            if (l.rfind("\x01TZUTC: ", 0) == 0) l = "\x01TZUTC: ZONE\n";
            if (l.rfind("\x01PID: JamNNTPd", 0) == 0) l = "\x01PID: JamNNTPd\n";
        }
        return lines;
    };
    const std::vector<std::string> expected = {
        "\x01MSGID: 2:5020/100 SERIAL\n", "\x01REPLYADDR poster@example.org\n", "\x01PID: JamNNTPd\n",
        "\x01TZUTC: ZONE\n", "Posted line one\n", "line two\n", "\n", "---\n", " * Origin:  (2:5020/100)\n"};

    JamBase base(path, nameCrc("Lectrn User"));
    ASSERT_EQ(base.open(), 1);
    ASSERT_EQ(base.count(), 5);
    EXPECT_EQ(readPosted(base), expected);
    EXPECT_EQ(base.header.from, "Poster Person");
    EXPECT_EQ(base.header.to, "All");
    EXPECT_EQ(base.header.subject, "Posted here");
    EXPECT_EQ(base.header.orig, (FtnAddress{2, 5020, 100, 0, ""}));
    EXPECT_EQ(base.header.number, 5);  // the index position, whatever its header says

    // With a message behind it, its overstated subfield length must still not
    // turn the next header into lines.
    MsgHeader& h = base.header;
    clearHeader(h);
    h.from = "After";
    h.to = "All";
    h.subject = "Behind the post";
    h.bodyLines.push_back(TextLine{"z\n"});
    ASSERT_EQ(base.write(0), 1);
    EXPECT_EQ(readPosted(base), expected);
    EXPECT_EQ(base.header.subject, "Posted here");
}
