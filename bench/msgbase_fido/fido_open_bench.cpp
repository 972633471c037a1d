// Opening a *.msg directory and reading one message-list page of headers,
// against the least any program must do to learn the same: readdir and stat
// of every entry. Also shows that per-message operations do not grow with the
// size of the area.

#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/support/bench_support.h"
#include "msgbase/fido/fido_base.h"

namespace {

void fillArea(const std::string& dir, int messages) {
    FidoBase base(dir, "lastread", 0);
    if (base.open() != 1) std::exit(1);
    for (int i = 0; i < messages; ++i) {
        clearHeader(base.header);
        base.header.from = "Sender " + std::to_string(i);
        base.header.to = "All";
        base.header.subject = "Message number " + std::to_string(i);
        base.header.written = DateTime{1, 2, 3, 4, 5, 120};
        base.header.attributes = AttrLocal;
        base.header.controlLines = {TextLine{"\x01MSGID: 2:5020/1 " + std::to_string(i) + "\n"}};
        base.header.bodyLines = {TextLine{"Some text of the message.\n"}, TextLine{"--- bench\n"}};
        if (base.write(0) != 1) std::exit(1);
    }
}

// What any directory reader has to do: every name and its size.
size_t readdirAndStat(const std::string& dir) {
    size_t total = 0;
    DIR* d = ::opendir(dir.c_str());
    while (dirent* e = ::readdir(d)) {
        struct stat st {};
        std::string path = dir + "/" + e->d_name;
        if (::stat(path.c_str(), &st) == 0) total += size_t(st.st_size);
    }
    ::closedir(d);
    return total;
}

constexpr int kPage = 25;  // one message-list screen

size_t openAndReadPage(const std::string& dir) {
    FidoBase base(dir, "lastread", 0);
    if (base.open() != 1) std::exit(1);
    size_t total = 0;
    for (int rel = base.count() - kPage + 1; rel <= base.count(); ++rel) {
        if (base.select(rel) != 1 || base.read(ReadHeader) != 1) std::exit(1);
        total += base.header.subject.size();
    }
    return total;
}

// Per-message work on an open area: find, read, remove and add one message.
double perMessageSeconds(const std::string& dir, int rounds) {
    FidoBase base(dir, "lastread", 0);
    if (base.open() != 1) std::exit(1);
    return bench::bestOf(5, [&] {
        for (int i = 0; i < rounds; ++i) {
            int rel = 1 + (i * 7919) % base.count();
            int uid = base.relToUid(rel);
            if (base.uidToRel(uid) != rel || base.select(rel) != 1 || base.read(ReadText) != 1) std::exit(1);
            MsgHeader copy = base.header;
            if (base.remove() != 1) std::exit(1);
            base.header = copy;
            if (base.write(0) != 1) std::exit(1);
            (void)base.getLastRead();
        }
    }) / rounds;
}

}  // namespace

int main() {
    std::string root = bench::makeTempDir("lectrn-bench");
    const std::string big = root + "/big";
    const std::string small = root + "/small";
    fillArea(big, 20000);
    fillArea(small, 2000);

    volatile size_t sink = 0;
    double bare = bench::bestOf(7, [&] { sink = sink + readdirAndStat(big); });
    double ours = bench::bestOf(7, [&] { sink = sink + openAndReadPage(big); });
    std::printf("open 20000 *.msg + read %d headers: %.2f ms; readdir+stat: %.2f ms; ratio %.2f (goal <= 2)\n",
                kPage, ours * 1e3, bare * 1e3, ours / bare);

    double perSmall = perMessageSeconds(small, 200);
    double perBig = perMessageSeconds(big, 200);
    std::printf("per-message find+read+remove+write: %.1f us at 2000, %.1f us at 20000; ratio %.2f (O(log n): near 1)\n",
                perSmall * 1e6, perBig * 1e6, perBig / perSmall);
    bench::removeTree(root);
    return 0;
}
