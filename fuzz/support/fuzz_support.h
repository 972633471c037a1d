#pragma once
// What the fuzz targets that read files share: one scratch directory for the
// whole run, made on first use under /tmp and removed when the fuzzer ends, and
// writing (part of) an input as a file there.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzz {

namespace detail {
struct ScratchHolder {
    explicit ScratchHolder(const char* name) {
        std::string pattern = std::string("/tmp/") + name + "-XXXXXX";
        if (!::mkdtemp(pattern.data())) std::abort();  // no place to work: a broken setup, not a finding
        path = pattern;
    }
    ~ScratchHolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};
}  // namespace detail

// The run's directory; `name` (the first call's) starts its name.
inline const std::string& scratchDir(const char* name) {
    static const detail::ScratchHolder holder(name);
    return holder.path;
}

// Writes size bytes as the whole file at path. A file that cannot be written in
// the run's own directory is a broken setup, so the fuzzer stops.
inline void writeInput(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    if (std::fclose(f) != 0) std::abort();
}

}  // namespace fuzz
