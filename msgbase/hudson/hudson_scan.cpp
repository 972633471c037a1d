/*
 * Tallies live and read messages for all boards in one pass over the index. The user's last-read
 * numbers are loaded first, because each live record is compared with its board's number as it is
 * counted. The two flags in the result tell real zeros from data that was not read.
 */
#include "msgbase/hudson/hudson_scan.h"

#include <algorithm>
#include <vector>

#include "foundation/little_endian.h"
#include "foundation/paths.h"
#include "foundation/shared_file.h"
#include "msgbase/hudson/hudson_io.h"

using namespace hudson;

HudsonScanTable hudsonFastScan(const std::string& baseDirectory, const std::string& lastReadDirectory,
                               int32_t user) {
    HudsonScanTable table;
    if (baseDirectory.empty()) return table;
    const std::string& lastReadDir = lastReadDirectory.empty() ? baseDirectory : lastReadDirectory;

    std::array<uint16_t, kBoards> lastRead{};
    if (user >= 0) {
        FilePtr f(openSharedNoCase(joinPath(lastReadDir, kLastReadName), "rb"));
        uint8_t record[kLastReadRecordSize];
        // User 2 starts at byte 800. A record cut short is ignored as a whole, so the last-read
        // numbers stay 0.
        if (f && readAt(f.get(), off_t(user) * off_t(kLastReadRecordSize), record, kLastReadRecordSize) ==
                     kLastReadRecordSize) {
            for (int b = 0; b < kBoards; ++b) lastRead[size_t(b)] = le::get16(record + 2 * b);
            table.lastReadRead = true;
        }
    }

    FilePtr idx(openSharedNoCase(joinPath(baseDirectory, kIndexName), "rb"));
    if (!idx) return table;
    off_t size = sizeOf(idx.get());
    if (size < 0) return table;
    const size_t records = size_t(size) / kIndexRecordSize;
    // 21845 records of 3 bytes make 65535 bytes: a full chunk ends on a record boundary, so no
    // record is split between two reads.
    constexpr size_t kChunkRecords = 21845;
    std::vector<uint8_t> chunk(kChunkRecords * kIndexRecordSize);
    size_t first = 0;
    while (first < records) {
        size_t want = std::min(kChunkRecords, records - first) * kIndexRecordSize;
        size_t got = readAt(idx.get(), off_t(first * kIndexRecordSize), chunk.data(), want);
        size_t n = got / kIndexRecordSize;
        for (size_t i = 0; i < n; ++i) {
            const uint8_t* p = chunk.data() + i * kIndexRecordSize;
            uint16_t number = le::get16(p);
            unsigned slot = unsigned(p[2]) - 1u;  // board 0 wraps to a large value
            // Board 200 gives slot 199, the last one; board 201 gives 200 and is skipped.
            if (number == kDeletedNumber || slot >= unsigned(kBoards)) continue;
            ++table.messages[slot];
            table.read[slot] += number <= lastRead[slot] ? 1 : 0;
        }
        if (got != want) break;  // the file shrank under us: count what was there
        first += n;
    }
    table.indexRead = true;
    return table;
}

long long hudsonTextFileSize(const std::string& baseDirectory) {
    if (baseDirectory.empty()) return -1;
    FilePtr f(openSharedNoCase(joinPath(baseDirectory, kTextName), "rb"));
    // An opened file whose size cannot be read also gives -1.
    return f ? (long long)sizeOf(f.get()) : -1;
}
