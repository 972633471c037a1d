#pragma once
// Helpers shared by the Hudson tests: a temporary base directory, raw record
// builders for bases as other programs leave them, and a message maker.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>

#include "foundation/little_endian.h"
#include "msgbase/hudson/hudson_base.h"
#include "msgbase/hudson/hudson_format.h"
#include "msgbase/msg_base.h"
#include "tests/support/scratch_dir.h"

namespace hudson_test {

using namespace hudson;

using test_support::appendFile;
using test_support::readFile;
using test_support::ScratchDir;
using test_support::writeFile;

inline const uint8_t* bytes(const std::string& s, size_t offset = 0) {
    return reinterpret_cast<const uint8_t*>(s.data()) + offset;
}
inline uint16_t get16(const std::string& s, size_t offset) { return le::get16(bytes(s, offset)); }

// An empty base as a tosser's set-up program makes it: msginfo.bbs of zeros,
// four empty record files, and a lastread.bbs with room for `users` users.
inline void makeEmptyBase(const std::string& dir, bool withToIndex = true, int users = 1) {
    writeFile(dir + "/msginfo.bbs", std::string(kInfoSize, '\0'));
    writeFile(dir + "/msgidx.bbs", "");
    if (withToIndex) writeFile(dir + "/msgtoidx.bbs", "");
    writeFile(dir + "/msghdr.bbs", "");
    writeFile(dir + "/msgtxt.bbs", "");
    if (users > 0) writeFile(dir + "/lastread.bbs", std::string(size_t(users) * 400, '\0'));
}

inline Info readInfo(const std::string& dir) {
    std::string raw = readFile(dir + "/msginfo.bbs");
    if (raw.size() < kInfoSize) return {};
    return decodeInfo(bytes(raw));
}

inline void writeInfo(const std::string& dir, const Info& info) {
    std::string raw(kInfoSize, '\0');
    encodeInfo(info, reinterpret_cast<uint8_t*>(raw.data()));
    writeFile(dir + "/msginfo.bbs", raw);
}

inline HeaderRecord headerRecordAt(const std::string& dir, uint32_t record) {
    std::string raw = readFile(dir + "/msghdr.bbs");
    size_t at = size_t(record) * kHeaderRecordSize;
    if (raw.size() < at + kHeaderRecordSize) return {};
    return decodeHeader(bytes(raw, at));
}

inline std::string toIndexAt(const std::string& dir, uint32_t record) {
    std::string raw = readFile(dir + "/msgtoidx.bbs");
    size_t at = size_t(record) * kToIndexRecordSize;
    if (raw.size() < at + kToIndexRecordSize) return "<missing>";
    return le::getLengthPrefixed(bytes(raw, at), kToIndexRecordSize);
}

// Appends one message record to all four record files and its text blocks to
// msgtxt.bbs, as another program would; returns its record number. The counts
// in msginfo.bbs are left to the caller.
inline uint32_t appendRawMessage(const std::string& dir, uint16_t number, uint8_t board,
                                 const std::string& text, const std::string& to = "Someone",
                                 uint16_t word = 0) {
    uint32_t record = uint32_t(readFile(dir + "/msgidx.bbs").size() / kIndexRecordSize);
    uint32_t firstBlock = uint32_t(readFile(dir + "/msgtxt.bbs").size() / kBlockSize);
    std::string blocks;
    for (size_t at = 0; at < text.size(); at += 255) {
        std::string block(kBlockSize, '\0');
        size_t n = std::min<size_t>(255, text.size() - at);
        block[0] = char(n);
        block.replace(1, n, text.substr(at, n));
        blocks += block;
    }
    appendFile(dir + "/msgtxt.bbs", blocks);

    HeaderRecord r;
    r.number = number;
    r.board = board;
    r.firstBlock = uint16_t(firstBlock);
    r.blockCount = uint16_t(blocks.size() / kBlockSize);
    r.attributeWord = word;
    r.postDate = "03-14-95";
    r.postTime = "09:26";
    r.to = to;
    r.from = "Sender";
    r.subject = "Subject " + std::to_string(number);
    std::string hdr(kHeaderRecordSize, '\0');
    encodeHeader(r, reinterpret_cast<uint8_t*>(hdr.data()));
    appendFile(dir + "/msghdr.bbs", hdr);

    std::string to36(kToIndexRecordSize, '\0');
    le::putLengthPrefixed(reinterpret_cast<uint8_t*>(to36.data()), to36.size(), to);
    appendFile(dir + "/msgtoidx.bbs", to36);

    std::string idx(3, '\0');
    le::put16(reinterpret_cast<uint8_t*>(idx.data()), number);
    idx[2] = char(board);
    appendFile(dir + "/msgidx.bbs", idx);
    return record;
}

// Fills the header of base for a new message with the given text.
inline void prepareMessage(MsgBase& base, const std::string& to, const std::string& subject,
                           const std::string& text, uint32_t attributes = AttrLocal) {
    clearHeader(base.header);
    base.header.from = "Test Writer";
    base.header.to = to;
    base.header.subject = subject;
    base.header.orig = FtnAddress{2, 5020, 1, 0, {}};
    base.header.dest = FtnAddress{2, 5020, 2, 0, {}};
    base.header.written = DateTime{0, 26, 9, 14, 2, 95};
    base.header.attributes = attributes;
    base.header.bodyLines.push_back(TextLine{text});
}

// The message text as it reads back: lines joined.
inline std::string bodyText(const MsgHeader& header) {
    std::string out;
    for (const TextLine& line : header.bodyLines) out += line.text;
    return out;
}

inline void setLastReadEntry(const std::string& dir, int user, int board, uint16_t number) {
    std::string raw = readFile(dir + "/lastread.bbs");
    size_t at = size_t(user) * 400 + size_t(board - 1) * 2;
    if (raw.size() < size_t(user + 1) * 400) raw.resize(size_t(user + 1) * 400, '\0');
    le::put16(reinterpret_cast<uint8_t*>(raw.data()) + at, number);
    writeFile(dir + "/lastread.bbs", raw);
}

}  // namespace hudson_test
