#pragma once
// Paths on a POSIX file system: existence tests, directory creation,
// normalisation and the case-insensitive lookup of files made elsewhere.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

constexpr size_t kPathLimit = 260;

// A regular, non-hidden file matches name (which may hold wildcards in its last part).
bool fileExists(const std::string& name);
bool directoryExists(const std::string& name);
// Creates every missing directory of path ("/"-separated); one trailing separator is ignored.
bool makePath(const std::string& path);
// Absolute, "." and ".." resolved, one trailing separator dropped (root keeps "/").
// Nothing when ".." climbs above "/", the current directory is unknown, or the
// result with its NUL would not fit `size` bytes.
std::optional<std::string> fullPath(const std::string& path, size_t size = 521);

bool isPathSeparator(char c);  // '/' or '\\'
void stripTrailingSeparator(std::string& path);
std::string baseName(const std::string& path);
std::string directoryOf(const std::string& path);  // up to and including the last separator
std::string joinPath(const std::string& directory, const std::string& name);

// The existing file for path: the exact name when it exists, else the first entry of
// its directory whose name equals the last component without regard to case.
// Nothing when neither exists.
std::optional<std::string> findFileNoCase(const std::string& path);

struct DirEntry {
    std::string name;
    bool isDirectory = false;
};
// Entries of directory whose name matches pattern without case ("*.*" matches every
// name). Hidden entries (leading '.') are left out unless includeHidden.
std::vector<DirEntry> listDirectory(const std::string& directory, const std::string& pattern,
                                    bool includeHidden = false);

// The directory of the running program, without a trailing separator.
std::string programDirectory();
