// Fuzzes the JAM base over its four files. Input: .jhr length (4 bytes), .jdx
// length (4 bytes), .jlr length (4 bytes), then the .jhr, .jdx, .jlr and .jdt
// bytes. Every read must fail cleanly on damage and stay within the header
// limits; numbering must round-trip; and on any base that opens, a message we
// write must read back as written.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/little_endian.h"
#include "msgbase/jam/jam_base.h"

namespace {

const std::string& workPath() {
    static const std::string path = [] {
        char pattern[] = "/tmp/jam-fuzz-XXXXXX";
        const char* dir = ::mkdtemp(pattern);
        if (!dir) std::abort();
        return std::string(dir) + "/base";
    }();
    return path;
}

void writeFile(const std::string& name, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(name.c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

void check(bool condition) {
    if (!condition) std::abort();
}

void readEverything(JamBase& base) {
    const int n = base.count();
    check(n >= 0);
    for (int rel = 1; rel <= n && rel <= 128; ++rel) {
        int uid = base.relToUid(rel);
        check(int64_t(uid) >= int64_t(base.baseHeader().baseNumber));
        check(uid == 0 || base.uidToRel(uid) == rel);  // 0 stands for "none" as well
        check(base.select(rel) == 1);
        for (int flags : {int(ReadToHash), int(ReadHeader), int(ReadText), int(ReadReplyChain),
                          ReadReplyChain | ReadText}) {
            if (base.read(flags) != 1) continue;
            const MsgHeader& h = base.header;
            check(h.from.size() <= kNameLimit && h.to.size() <= kNameLimit);
            check(h.subject.size() <= kSubjectLimit);
            // One line per subfield or text line: a line end only at the end, and
            // only the last line of the text itself may lack it.
            int open = 0;
            for (const TextLine& line : h.bodyLines) {
                size_t end = line.text.find('\n');
                check(end == std::string::npos || end + 1 == line.text.size());
                open += end == std::string::npos && !line.text.empty() ? 1 : 0;
            }
            check(open <= 1);
        }
    }
    base.getLastRead();
    check(base.relToUid(0) == 0 && base.relToUid(n + 1) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 12) return 0;
    size_t rest = size - 12;
    size_t jhrSize = le::get32(data) % (rest + 1);
    size_t jdxSize = le::get32(data + 4) % (rest - jhrSize + 1);
    size_t jlrSize = le::get32(data + 8) % (rest - jhrSize - jdxSize + 1);
    const uint8_t* jhr = data + 12;
    const uint8_t* jdx = jhr + jhrSize;
    const uint8_t* jlr = jdx + jdxSize;
    const uint8_t* jdt = jlr + jlrSize;
    size_t jdtSize = rest - jhrSize - jdxSize - jlrSize;
    const std::string& path = workPath();
    writeFile(path + ".jhr", jhr, jhrSize);
    writeFile(path + ".jdx", jdx, jdxSize);
    writeFile(path + ".jlr", jlr, jlrSize);
    writeFile(path + ".jdt", jdt, jdtSize);

    JamBase base(path, 0x12345678);
    if (base.open() != 1) return 0;
    readEverything(base);

    // Changes on whatever the files hold: they may fail, never crash.
    if (base.count() >= 1 && base.select(1) == 1 && base.read(ReadText) == 1) {
        base.header.timesRead++;
        base.rewriteHeader();
        base.lockMessage();
        base.unlockMessage();
    }
    if (base.count() >= 2 && base.select(2) == 1) base.remove();
    base.setLastRead(base.count());

    base.setAreaKind(KindEcho);
    clearHeader(base.header);
    base.header.from = "Fuzz Sender";
    base.header.to = "All";
    base.header.subject = "Written by the fuzzer";
    base.header.controlLines.push_back(TextLine{"\x01MSGID: 2:5020/1 1\n"});
    base.header.bodyLines.push_back(TextLine{"text\n"});
    if (base.write(0) == 1) {
        const int written = base.header.number;
        check(base.relToUid(base.count()) == written);
        check(base.select(base.count()) == 1);
        check(base.read(ReadText) == 1);
        check(base.header.from == "Fuzz Sender" && base.header.subject == "Written by the fuzzer");
        check(base.header.bodyLines.size() == 2 && base.header.bodyLines.back().text == "text\n");
    }
    readEverything(base);
    return 0;
}
