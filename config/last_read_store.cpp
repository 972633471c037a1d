/*
 * Carries per-area reading state between runs as a sequence of variable-length records keyed by
 * area tag. Reading updates areas already in the table and adds none, so the table must be filled
 * first. Writing goes through the table in order, and that order becomes the store positions on
 * the next read.
 */
#include "config/last_read_store.h"

#include "config/area_table.h"
#include "foundation/little_endian.h"
#include "foundation/shared_file.h"

int readLastReadStore(FILE* stream, AreaTable& areas) {
    if (!stream) return 0;
    int found = 0;
    uint8_t head[kLastReadHeadSize];
    while (std::fread(head, 1, sizeof head, stream) == sizeof head) {
        size_t length = head[0];
        // This keeps the tag within the buffer below: 99 bytes still fit, while a tag of 100 is
        // stepped over to reach the next record.
        if (length >= kLastReadTagLimit) {
            if (std::fseek(stream, long(length), SEEK_CUR) != 0) break;
            continue;
        }
        char tag[kLastReadTagLimit];
        if (std::fread(tag, 1, length, stream) != length) break;
        AreaDef* area = areas.findArea(std::string_view(tag, length));
        // The tag has already been consumed, so the stream stands at the next record.
        if (!area) continue;
        // The three stored flags are cleared first so that a 0 in the file switches a flag off;
        // the other state bits are kept.
        area->state = uint8_t(area->state & ~(StateScanned | StateNewMail | StateTagged));
        if (head[1] & 1) area->state |= StateScanned;
        if (head[2] & 1) area->state |= StateNewMail;
        if (head[3] & 1) area->state |= StateTagged;
        area->lastRead = le::getS32(head + 4);
        area->messageCount = le::getS32(head + 8);
        area->personalCount = le::getS32(head + 12);
        // The position counts matched records, not records in the file: if the second of three is
        // unknown, the third gets position 1.
        area->storePosition = found++;
    }
    return found;
}

int readLastReadStore(const std::string& path, AreaTable& areas) {
    FilePtr file(openShared(path, "rb"));
    return file ? readLastReadStore(file.get(), areas) : 0;
}

bool writeLastReadStore(const std::string& path, const AreaTable& areas) {
    // Opening truncates the file at once, so the earlier records are gone even if a later write
    // fails.
    FilePtr file(openShared(path, "wb"));
    if (!file) return false;
    for (const AreaDef& a : areas.entries()) {
        if (a.isSeparator()) continue;
        // The length is one byte: a longer tag is cut so the record stays whole.
        size_t length = a.tag.size() > 255 ? 255 : a.tag.size();
        uint8_t head[kLastReadHeadSize];
        head[0] = uint8_t(length);
        head[1] = (a.state & StateScanned) ? 1 : 0;
        head[2] = (a.state & StateNewMail) ? 1 : 0;
        head[3] = (a.state & StateTagged) ? 1 : 0;
        // The cast keeps the bit pattern, so a negative number such as -1 comes back unchanged
        // through getS32.
        le::put32(head + 4, uint32_t(a.lastRead));
        le::put32(head + 8, uint32_t(a.messageCount));
        le::put32(head + 12, uint32_t(a.personalCount));
        if (std::fwrite(head, 1, sizeof head, file.get()) != sizeof head ||
            std::fwrite(a.tag.data(), 1, length, file.get()) != length)
            return false;
    }
    return std::fflush(file.get()) == 0;
}
