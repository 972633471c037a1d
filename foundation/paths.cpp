/*
 * Answers questions about files and directories through stat and readdir, and takes path texts
 * apart or joins them. Wildcard tests in fileExists run through listDirectory, and splitLast gives
 * both fileExists and findFileNoCase the directory to search. Nothing is cached, so an answer
 * holds only for the moment of the call.
 */
#include "foundation/paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

#include "foundation/text_utils.h"

namespace {

bool hasWildcard(const std::string& name) { return name.find_first_of("*?[") != std::string::npos; }

// Splits "dir/name" into the directory to search and the last component.
std::pair<std::string, std::string> splitLast(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {".", path};
    // For "/name" the text before the slash is empty, so the root is named outright.
    if (slash == 0) return {"/", path.substr(1)};
    return {path.substr(0, slash), path.substr(slash + 1)};
}

// stat follows symbolic links, so a link to a regular file counts and a dangling one does not.
bool isRegularVisible(const std::string& path, const std::string& name) {
    if (name.empty() || name[0] == '.') return false;
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

bool fileExists(const std::string& name) {
    if (name.empty()) return false;
    auto [dir, last] = splitLast(name);
    if (!hasWildcard(last)) return isRegularVisible(name, last);
    // The second test drops what is neither directory nor regular file, such as a pipe or a
    // device.
    for (const DirEntry& e : listDirectory(dir, last))
        if (!e.isDirectory && isRegularVisible(joinPath(dir, e.name), e.name)) return true;
    return false;
}

bool directoryExists(const std::string& name) {
    if (name.empty()) return false;
    struct stat st {};
    return ::stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// For "a/b/c" the loop makes "a" and "a/b", and the last lines make "a/b/c". Directories made
// before a failure stay.
bool makePath(const std::string& path) {
    if (path.empty()) return false;
    std::string copy = path.substr(0, kPathLimit);
    if (copy.size() > 1) stripTrailingSeparator(copy);
    // Starting at 1 skips a leading slash, which would give an empty part.
    for (size_t i = 1; i < copy.size(); ++i) {
        if (copy[i] != '/') continue;
        std::string part = copy.substr(0, i);
        // EEXIST is no failure: another process may have made the directory after the test. Should
        // it be a plain file, the next level fails.
        if (!directoryExists(part) && ::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
    if (directoryExists(copy)) return true;
    return ::mkdir(copy.c_str(), 0777) == 0 || (errno == EEXIST && directoryExists(copy));
}

// Works on the text alone, so the path need not exist and symbolic links are not followed. From
// /home/u, "../x/./y" collects home and u, drops u at "..", then adds x and y: "/home/x/y".
std::optional<std::string> fullPath(const std::string& path, size_t size) {
    std::string joined;
    if (!path.empty() && path[0] == '/') {
        joined = path;
    } else {
        char cwd[PATH_MAX];
        if (!::getcwd(cwd, sizeof cwd)) return std::nullopt;
        joined = cwd;
        if (joined.empty() || joined.back() != '/') joined.push_back('/');
        joined += path;
    }
    std::vector<std::string> parts;
    size_t i = 0;
    while (i <= joined.size()) {
        size_t next = joined.find('/', i);
        if (next == std::string::npos) next = joined.size();
        std::string part = joined.substr(i, next - i);
        if (part == "..") {
            if (parts.empty()) return std::nullopt;  // climbs above the root
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            // Empty parts come from doubled, leading or trailing slashes and are dropped like ".".
            parts.push_back(part);
        }
        i = next + 1;
    }
    std::string result;
    for (const std::string& part : parts) result += "/" + part;
    if (result.empty()) result = "/";
    // One byte is kept for the NUL: size 521 allows 520 characters.
    if (result.size() + 1 > size) return std::nullopt;
    return result;
}

bool isPathSeparator(char c) { return c == '/' || c == '\\'; }

// Removes a single separator, and turns "/" into an empty text; makePath therefore checks the
// length first.
void stripTrailingSeparator(std::string& path) {
    if (!path.empty() && isPathSeparator(path.back())) path.pop_back();
}

std::string baseName(const std::string& path) {
    size_t slash = path.rfind('/');
    // A backslash separates only when the path has no slash: "a/b\c" gives "b\c".
    if (slash == std::string::npos) slash = path.rfind('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string directoryOf(const std::string& path) {
    size_t sep = path.find_last_of("/\\");
    // The separator is kept so that a name can be appended directly; joinPath takes the empty
    // result as no directory.
    return sep == std::string::npos ? std::string() : path.substr(0, sep + 1);
}

std::string joinPath(const std::string& directory, const std::string& name) {
    if (directory.empty()) return name;
    if (directory.back() == '/') return directory + name;
    return directory + "/" + name;
}

// Only the last component is matched without case; the directories before it must be spelled
// exactly. With several candidates the order of readdir decides.
std::optional<std::string> findFileNoCase(const std::string& path) {
    if (path.empty()) return std::nullopt;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return path;
    auto [dir, last] = splitLast(path);
    DIR* d = ::opendir(dir.c_str());
    if (!d) return std::nullopt;
    std::optional<std::string> found;
    while (dirent* e = ::readdir(d)) {
        if (equalsNoCase(e->d_name, last)) {
            // A bare name comes back bare, without the "./" that joining with "." would add.
            found = (dir == "." && path.find('/') == std::string::npos) ? std::string(e->d_name)
                                                                         : joinPath(dir, e->d_name);
            break;
        }
    }
    ::closedir(d);
    return found;
}

std::vector<DirEntry> listDirectory(const std::string& directory, const std::string& pattern,
                                    bool includeHidden) {
    std::vector<DirEntry> entries;
    DIR* d = ::opendir(directory.empty() ? "." : directory.c_str());
    // A directory that cannot be opened looks the same as one without matches.
    if (!d) return entries;
    const bool all = pattern == "*.*" || pattern == "*" || pattern.empty();
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        if (!includeHidden && name[0] == '.') continue;
        if (!all && !wildcardMatchNoCase(name, pattern)) continue;
        bool isDir = false;
        if (e->d_type == DT_DIR) {
            isDir = true;
        } else if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
            // Some file systems give no type, and a link must be followed to see whether it leads
            // to a directory; other entries save the stat.
            isDir = directoryExists(joinPath(directory.empty() ? "." : directory, name));
        }
        entries.push_back(DirEntry{std::move(name), isDir});
    }
    ::closedir(d);
    return entries;
}

std::string programDirectory() {
    char buffer[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return ".";
    // readlink writes no NUL, so the length it returned sets the end.
    std::string exe(buffer, size_t(n));
    size_t slash = exe.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : exe.substr(0, slash);
}
