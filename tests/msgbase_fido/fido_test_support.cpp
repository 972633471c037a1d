/*
 * Lays out *.msg images at fixed byte offsets, reads words and directory names back, and runs
 * checks under another user id. RawMsg::bytes builds the 190-byte header and appends the text, and
 * writeRawMsg stores the result. For permission tests, ordinaryUserCanReach inspects the
 * directories above a tree, while asOrdinaryUser opens the tree's top directory and runs the check
 * in a child process.
 */
#include "tests/msgbase_fido/fido_test_support.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "tests/interop/support/temp_dir.h"

namespace {

void put16(std::string& b, size_t offset, uint16_t v) {
    b[offset] = char(v & 0xFF);
    b[offset + 1] = char(v >> 8);
}

// Shorter text leaves the rest of the field zero; text that fills the field gets no NUL.
void putField(std::string& b, size_t offset, size_t size, const std::string& text) {
    std::memcpy(&b[offset], text.data(), std::min(size, text.size()));
}

}  // namespace

std::string RawMsg::bytes() const {
    std::string b(190, '\0');
    putField(b, 0, 36, from);
    putField(b, 36, 36, to);
    putField(b, 72, 72, subject);
    putField(b, 144, 20, date);
    put16(b, 164, timesRead);
    put16(b, 166, destNode);
    put16(b, 168, origNode);
    put16(b, 170, cost);
    put16(b, 172, origNet);
    put16(b, 174, destNet);
    // Bytes 176 to 179 are skipped and stay zero.
    put16(b, 180, arrivalDate);
    put16(b, 182, arrivalTime);
    put16(b, 184, replyTo);
    put16(b, 186, attributes);
    put16(b, 188, nextReply);
    b += text;
    if (endWithNul) b.push_back('\0');
    return b;
}

void writeRawMsg(const std::string& dir, const std::string& name, const RawMsg& m) {
    writeFile(dir + "/" + name, m.bytes());
}

uint16_t word16(const std::string& bytes, size_t offset) {
    // A stored 0xFFFF gives the same result as a read past the end.
    if (offset + 2 > bytes.size()) return 0xFFFF;
    return uint16_t(uint8_t(bytes[offset]) | (uint8_t(bytes[offset + 1]) << 8));
}

std::vector<std::string> directoryNames(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool ordinaryUserCanReach(const std::string& tree) {
    if (::geteuid() != 0) return true;
    // Every directory above the tree must let others through; the test does not
    // change directories outside its own tree.
    std::string p = tree;
    // For /tmp/a/b this looks at /tmp/a, then /tmp, and stops before the root.
    while (true) {
        size_t slash = p.rfind('/');
        if (slash == std::string::npos || slash == 0) break;
        p = p.substr(0, slash);
        struct stat st {};
        if (::stat(p.c_str(), &st) != 0 || !(st.st_mode & S_IXOTH)) return false;
    }
    return true;
}

bool asOrdinaryUser(const std::string& tree, const std::function<bool()>& check) {
    if (::geteuid() != 0) return check();
    struct stat st {};
    if (::stat(tree.c_str(), &st) == 0) ::chmod(tree.c_str(), (st.st_mode & 07777) | S_IXOTH | S_IROTH);
    pid_t child = ::fork();
    if (child == 0) {
        // The group goes first, because setgid needs the privilege that setuid gives up.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A check killed by a signal counts as false, as does a failed switch of user.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
