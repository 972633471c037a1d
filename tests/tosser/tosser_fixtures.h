/*
 * Builds small configuration and area files of several tossers in memory, so that the importer
 * tests need no binary samples. Each builder starts from a record of fixed length, puts values at
 * byte offsets and returns either the finished bytes or a record that the caller can still change
 * or append. Counts, block lengths and checksums inside a file are derived from its other
 * contents, so a change to a record's size or to a block must be carried through to them.
 */
#pragma once
// Tosser configuration files built field by field at the offsets of their
// formats, for the importer tests and the area-file round trip.

#include <string>
#include <tuple>
#include <vector>

#include "fake_context.h"
#include "foundation/crc32.h"

// ---------------------------------------------------------------- FastEcho

inline RecordBuilder fastEchoArea(const std::string& tag, int storage, int kind, int group, int origin) {
    // The 16-bit word at 62 packs three values: storage in bits 0 to 3, kind from bit 4, origin
    // from bit 8. Storage 2, kind 1 and origin 3 give 2 + 16 + 768 = 0x0312. A storage above 15
    // would spill into the kind.
    RecordBuilder r(190);
    r.text(0, tag).u16(52, 7).u8(60, 1).u8(61, uint8_t(group));
    r.u16(62, uint16_t(storage | (kind << 4) | (origin << 8)));
    r.text(82, "C:\\FIDO\\" + tag + "\\").text(138, "About " + tag);
    return r;
}

// A negative claimedAreas writes the true number of areas; another value makes the header disagree
// with the records that follow, for tests of a wrong count.
inline std::vector<uint8_t> fastEchoConfig(int revision, std::vector<RecordBuilder> areas, int claimedAreas = -1) {
    RecordBuilder main(4644);
    main.u16(0, uint16_t(revision)).u16(6, 1).u16(8, uint16_t(claimedAreas < 0 ? areas.size() : claimedAreas));
    main.text(12, "C:\\FIDO\\NETMAIL\\").text(68, "C:\\FIDO\\HUDSON");
    main.u8(3250, 2).u8(3817, 1).u16(4638, 10);
    // An extension block is a 16-bit type, a 32-bit length of the data alone, then the data, hence
    // the 6 added to each size. The two addresses take 42 bytes each.
    RecordBuilder addresses(6 + 2 * 42);
    addresses.u16(0, 7).u32(2, 2 * 42);
    addresses.address(6, 2, 5020, 1, 0).text(6 + 8, "fidonet");
    addresses.address(6 + 42, 2, 5020, 1, 7);
    RecordBuilder origins(6 + 62);
    origins.u16(0, 8).u32(2, 62).text(6, "The origin");
    RecordBuilder other(6 + 5);
    other.u16(0, 99).u32(2, 5);
    // The total counts the block headers too: 90 + 68 + 11 = 169 bytes.
    main.u32(4640, uint32_t(addresses.bytes.size() + origins.bytes.size() + other.bytes.size()));
    // The block of type 99 goes first, so a reader reaches the addresses and origins only by
    // skipping a block by its length. The areas come last, after the node record.
    main.append(other).append(addresses).append(origins).append(RecordBuilder(10));  // one node record
    for (const RecordBuilder& a : areas) main.append(a);
    return main.bytes;
}

// ---------------------------------------------------------------- FMail

inline std::vector<uint8_t> fmailConfig() {
    RecordBuilder cfg(18654);
    // Address slots here are 10 bytes apart, not 8 as in the FrontDoor and GEcho setups below.
    cfg.text(520, "C:\\FIDO\\HUDSON").text(568, "C:\\FIDO\\NET\\");
    cfg.address(18014, 2, 5020, 1, 0).address(18024, 2, 5020, 1, 3);
    return cfg.bytes;
}

// One record of fmail.ar; groups is the bit set of groups A to Z.
inline RecordBuilder fmailArea(const std::string& tag, int board, const std::string& jam, uint32_t groups,
                               int options, const std::string& description = "") {
    // An empty description is replaced by "Desc " and the tag, so this helper can't make a record
    // without one. Only the low byte of options is stored.
    RecordBuilder r(1028);
    r.text(4, tag).text(55, description.empty() ? "Desc " + tag : description).u8(107, uint8_t(options));
    r.text(113, jam).u16(174, uint16_t(board)).text(176, "FMail origin").u16(235, 1).u32(237, groups);
    return r;
}

// ---------------------------------------------------------------- FrontDoor

inline std::vector<uint8_t> frontDoorSetup(const std::string& systemDir) {
    RecordBuilder s(14699);
    s.text(0, "Kemo").u16(5, 256).text(6560 + 61 * 2, "FD origin two");
    s.text(8311, "C:\\FIDO\\HUDSON").text(9406, systemDir).text(9477, "C:\\FIDO\\NETMAIL\\");
    s.address(9976, 2, 5020, 1, 0).address(9984, 2, 5020, 1, 1);
    // This must stay the last write: the checksum covers the 14695 bytes before it, and a field
    // set later would no longer match.
    s.u32(14695, crc32Update(0xFFFFFFFFu, s.bytes.data(), 14695));
    return s.bytes;
}

// The title serves twice, as the shown name and as the last part of the directory.
inline RecordBuilder folder(const std::string& title, uint32_t flags) {
    RecordBuilder f(122);
    f.text(0, "C:\\FIDO\\" + title + "\\").text(65, title).u8(106, 2).u32(107, flags).u8(119, 1).u16(120, 3);
    return f;
}

// ---------------------------------------------------------------- GEcho

inline std::vector<uint8_t> gechoSetup(size_t length, int revision) {
    RecordBuilder s(length);
    s.u16(0, uint16_t(revision)).text(612, "C:\\FIDO\\HUDSON").text(665, "C:\\FIDO\\NET\\");
    s.text(1221 + 61, "GEcho origin one");
    // The length, not the revision, decides where the two 8-byte addresses go: a setup of 5083
    // bytes or more has them at 5067, a shorter one at 32.
    if (length >= 5067 + 16) s.address(5067, 2, 5020, 1, 0).address(5075, 2, 5020, 1, 5);
    else s.address(32, 2, 5020, 1, 0).address(40, 2, 5020, 1, 5);
    return s.bytes;
}

// Areas as tag, options, kind, storage and origin, all in group `group`.
inline std::vector<uint8_t> gechoAreaFile(const std::vector<std::tuple<std::string, uint16_t, int, int, int>>& areas,
                                          uint8_t group = 'G') {
    RecordBuilder head(10);
    // The header gives 10 as its own size and 244 as the record size, but 18 more bytes follow
    // each record. The second area therefore starts at 10 + 262 = 272, not at 254.
    head.u16(0, 10).u16(2, 244).u16(4, 2);
    for (auto& [tag, options, kind, storage, origin] : areas) {
        RecordBuilder r(244 + 18);
        r.text(0, tag).text(51, "Desc").text(112, "C:\\FIDO\\" + tag + "\\").text(163, "own origin");
        r.u16(224, 4).u8(226, group).u16(227, options).u8(229, uint8_t(origin)).u8(230, 1);
        r.u8(241, uint8_t(kind)).u8(242, uint8_t(storage));
        head.append(r);
    }
    return head.bytes;
}

// ---------------------------------------------------------------- IMail

// An imail.cf of version U.
inline std::vector<uint8_t> imailConfig() {
    RecordBuilder cf(12369);
    // Slots 0, 1 and 3 of the address table are filled and slot 2 is left out, so a reader that
    // stops at the first gap misses point 33.
    cf.u8(0, 1).u8(1, 'U').address(39, 2, 5020, 1, 0).address(47, 2, 5020, 1, 9).address(39 + 8 * 3, 2, 5020, 1, 33);
    cf.text(8997, "C:\\FIDO\\NET\\").text(9557, "C:\\FIDO\\HUDSON");
    return cf.bytes;
}

// The base path at 244 has no trailing backslash, unlike the directories of the FastEcho and GEcho
// areas.
inline RecordBuilder imailArea(const std::string& tag, uint8_t baseType, uint8_t options) {
    RecordBuilder r(4608);
    r.text(0, tag).text(51, "Desc").text(112, "IMail origin").u8(190, 7).u8(191, 3);
    r.u8(242, baseType).u8(243, 5).text(244, "C:\\FIDO\\" + tag).u8(324, options);
    return r;
}

// ---------------------------------------------------------------- WaterGate

inline std::vector<uint8_t> waterGateConfig(const std::string& signature, const std::string& areaDir) {
    RecordBuilder head(26);
    head.pascal(0, signature);
    // Offsets in cfg count from the end of the 26-byte signature record: the first address, at 296
    // here, is at 322 in the file. Address entries are 34 bytes apart, the domain 8 bytes into
    // each.
    RecordBuilder cfg(6062);
    cfg.pascal(0, areaDir).address(296, 2, 5020, 1, 0).pascal(296 + 8, "fidonet");
    cfg.address(296 + 34, 2, 5020, 1, 4).u8(5604, 3).pascal(5605, "C:\\FIDO\\NET\\");
    cfg.pascal(5876 + 62, "WG origin one");
    return head.append(cfg).bytes;
}

// One record of areabase.tdb; live 1 is a deleted record.
inline RecordBuilder waterGateArea(const std::string& tag, int live, int kind, int storage, int groupBit, int address,
                                   int origin) {
    RecordBuilder r(501);
    r.u8(0, uint8_t(live)).u8(1, uint8_t(kind)).pascal(63, tag).pascal(124, "Desc " + tag);
    // Groups are a bit set with the lowest bit first: groupBit 10 sets value 4 in byte 186.
    r.u8(185 + groupBit / 8, uint8_t(1 << (groupBit % 8))).u8(203, uint8_t(address));
    r.u8(219, uint8_t(origin)).pascal(220, "own origin").u8(282, uint8_t(storage)).pascal(283, "C:\\FIDO\\" + tag);
    return r;
}
