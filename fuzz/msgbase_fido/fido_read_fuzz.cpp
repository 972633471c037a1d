// Reading one *.msg file of any content: the header, the text, the control
// lines applied to the header, and the last-read file beside it.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "msgbase/control_lines.h"
#include "msgbase/fido/fido_base.h"

namespace {

const std::string& areaDir() {
    static const std::string dir = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/lectrn-fuzz-fido-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (!::mkdtemp(buffer.data())) std::abort();
        return std::string(buffer.data());
    }();
    return dir;
}

void writeAll(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& dir = areaDir();
    // The first two bytes also serve as the last-read file, so odd and short
    // last-read files are tried too.
    writeAll(dir + "/lastread", data, size < 3 ? size : 3);
    writeAll(dir + "/2.msg", data, size);

    FidoBase base(dir, "lastread", 1);
    if (base.open() != 1) return 0;
    (void)base.getLastRead();
    if (base.count() == 1 && base.select(1) == 1) {
        if (base.read(ReadText) == 1) {
            for (const TextLine& line : base.header.bodyLines) applyControlLine(line.text, base.header);
        }
        (void)base.read(ReadToHash);
        (void)base.read(ReadHeader);
    }
    base.close();
    ::unlink((dir + "/2.msg").c_str());
    return 0;
}
