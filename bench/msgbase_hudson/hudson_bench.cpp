// How the Hudson fast scan and opening a board compare with simply reading
// msgidx.bbs once: a base of 200 boards and 60 000 messages, timed in one run,
// printed as ratios. Bytes read are taken from /proc/self/io, which shows that
// each of them reads the index file once and no more.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/bench_support.h"
#include "foundation/little_endian.h"
#include "msgbase/hudson/hudson_base.h"
#include "msgbase/hudson/hudson_format.h"
#include "msgbase/hudson/hudson_scan.h"

namespace {

// Builds a synthetic Hudson base in a temporary directory, times four ways of reading it, then
// repeats two of them singly to count bytes. The base has to be complete on disk before any timing
// starts, as every later step works from its files. Each timed step adds to one shared sink, and
// the raw index read is the divisor for the other three timings. The byte counts are taken apart
// from the timed loops, so each covers exactly one call.
constexpr int kMessages = 60000;
constexpr int kBoards = 200;

// The stream closes on return, so the data has left its buffer before a scan opens the file.
void writeFile(const std::string& name, const std::vector<uint8_t>& data) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

// Every message one block of text; boards in a scattered order, one record in
// fifty deleted; user 0 has read the first half of every board.
void buildBase(const std::string& dir) {
    // Sized up front and zero-filled: record i sits at i times its record size in each file, and
    // bytes not written below stay 0.
    std::vector<uint8_t> idx(size_t(kMessages) * 3), hdr(size_t(kMessages) * hudson::kHeaderRecordSize),
        toIdx(size_t(kMessages) * hudson::kToIndexRecordSize), txt(size_t(kMessages) * hudson::kBlockSize);
    hudson::Info info;
    uint16_t lastRead[kBoards] = {};
    for (int i = 0; i < kMessages; ++i) {
        // Numbers start at 1 and must fit 16 bits, so kMessages can't pass 65535; block numbers
        // share that width.
        uint16_t number = uint16_t(i + 1);
        // 7919 and 200 have no common factor, so any 200 messages in a row touch each board once,
        // giving 300 records per board. Message 0 goes to board 1, message 1 to 120, message 2 to
        // 39.
        int board = 1 + (i * 7919) % kBoards;
        // As 50 divides 200, the deleted records all land on boards 32, 82, 132 and 182, which
        // keep no live message.
        bool deleted = i % 50 == 49;
        // Deletion is marked in the index number only; the header keeps its number, and the board
        // byte stays.
        le::put16(&idx[size_t(i) * 3], deleted ? hudson::kDeletedNumber : number);
        idx[size_t(i) * 3 + 2] = uint8_t(board);
        hudson::HeaderRecord r;
        r.number = number;
        r.board = uint8_t(board);
        r.firstBlock = uint16_t(i);
        r.blockCount = 1;
        r.postDate = "01-02-24";
        r.postTime = "12:00";
        r.to = "Reader";
        r.from = "Writer";
        r.subject = "Message " + std::to_string(number);
        hudson::encodeHeader(r, &hdr[size_t(i) * hudson::kHeaderRecordSize]);
        le::putLengthPrefixed(&toIdx[size_t(i) * hudson::kToIndexRecordSize], hudson::kToIndexRecordSize, "Reader");
        std::string text = "Text of message " + std::to_string(number) + "\r";
        // A block starts with its length byte, so the text goes in one byte later.
        txt[size_t(i) * hudson::kBlockSize] = uint8_t(text.size());
        std::copy(text.begin(), text.end(), txt.begin() + long(size_t(i) * hudson::kBlockSize + 1));
        if (!deleted) {
            ++info.total;
            ++info.active[size_t(board - 1)];
        }
        // Later messages overwrite earlier ones, leaving the highest number of the first half:
        // 29875 for board 7.
        if (i < kMessages / 2) lastRead[board - 1] = number;
    }
    info.lowest = 1;
    info.highest = kMessages;
    std::vector<uint8_t> raw(hudson::kInfoSize);
    hudson::encodeInfo(info, raw.data());
    writeFile(dir + "/msginfo.bbs", raw);
    writeFile(dir + "/msgidx.bbs", idx);
    writeFile(dir + "/msghdr.bbs", hdr);
    writeFile(dir + "/msgtoidx.bbs", toIdx);
    writeFile(dir + "/msgtxt.bbs", txt);
    // One record, that of user 0, with two bytes per board; board 1 comes first.
    std::vector<uint8_t> lr(hudson::kLastReadRecordSize);
    for (int b = 0; b < kBoards; ++b) le::put16(&lr[size_t(b) * 2], lastRead[b]);
    writeFile(dir + "/lastread.bbs", lr);
}

// Bytes this process has read through read/pread so far.
long long bytesRead() {
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    // Reading this file is itself counted, so a difference of two calls includes the few bytes the
    // first one read.
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return -1;
}

// Volatile, so the compiler can't drop the measured work as unused.
volatile long long sink = 0;

}  // namespace

int main() {
    const std::string dir = bench::makeTempDir("hudson-bench");
    buildBase(dir);
    const std::string indexPath = dir + "/msgidx.bbs";
    const long long indexSize = (long long)std::filesystem::file_size(indexPath);

    auto rawRead = [&] { sink = sink + (long long)bench::catFiles({indexPath}); };
    auto fastScan = [&] {
        HudsonScanTable t = hudsonFastScan(dir, "", 0);
        sink = sink + t.messages[7] + t.read[7];
    };
    // The base is constructed afresh in each run, so the time covers opening and closing as well
    // as counting.
    auto openBoard = [&] {
        HudsonBase base(7, dir, "", 0);
        int lastRead = 0, count = 0;
        base.scanCounts(&lastRead, &count);
        sink = sink + count + lastRead;
    };
    auto everyBoard = [&] {
        for (int b = 1; b <= kBoards; ++b) {
            HudsonBase base(b, dir, "", 0);
            int lastRead = 0, count = 0;
            base.scanCounts(&lastRead, &count);
            sink = sink + count;
        }
    };

    // Best of the runs, in microseconds.
    const int runs = 41;
    double tRaw = bench::bestOf(runs, rawRead) * 1e6;
    double tScan = bench::bestOf(runs, fastScan) * 1e6;
    double tOpen = bench::bestOf(runs, openBoard) * 1e6;
    // One run opens 200 bases, hence fewer runs than for the others.
    double tEvery = bench::bestOf(5, everyBoard) * 1e6;

    long long before = bytesRead();
    fastScan();
    long long scanBytes = bytesRead() - before;
    before = bytesRead();
    openBoard();
    long long openBytes = bytesRead() - before;

    // Scanned again after the byte counts are taken, so it doesn't add to them. With 1200 of 60000
    // records deleted, 58800 live ones are expected.
    HudsonScanTable check = hudsonFastScan(dir, "", 0);
    long long total = 0;
    for (int32_t n : check.messages) total += n;

    std::printf("Hudson base: %d boards, %d records (%lld live), msgidx.bbs %lld bytes\n", kBoards, kMessages,
                total, indexSize);
    std::printf("raw read of msgidx.bbs            %10.1f us  (baseline)\n", tRaw);
    std::printf("fast scan of all boards           %10.1f us  ratio %.2f\n", tScan, tScan / tRaw);
    std::printf("open and count one board          %10.1f us  ratio %.2f\n", tOpen, tOpen / tRaw);
    std::printf("scanCounts of every board         %10.1f us  ratio %.2f (fast scan is %.0fx faster)\n", tEvery,
                tEvery / tRaw, tEvery / tScan);
    // The counter covers reads from any file, while the divisor is the index alone, 180000 bytes.
    std::printf("bytes read by the fast scan / msgidx.bbs size: %.3f\n", double(scanBytes) / double(indexSize));
    std::printf("bytes read opening one board / msgidx.bbs size: %.3f\n", double(openBytes) / double(indexSize));

    bench::removeTree(dir);
    return 0;
}
