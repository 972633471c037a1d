/*
 * Builds binary configurations of six DOS mail programs byte by byte in a scratch directory, runs
 * one importer on them and compares what reaches a FakeContext with fixed expectations. The
 * builders called here but not defined here come from tosser_fixtures.h. An importer stores the
 * program's netmail area first, so index 0 of ctx.areas is that area and the records of the area
 * list follow from index 1. Records that are skipped leave no gap, which is why the expected
 * counts are smaller than the number of records written. Failures show up as text numbers in
 * ctx.messages.
 */
#include <gtest/gtest.h>

#include "tosser_fixtures.h"

namespace {

// ---------------------------------------------------------------- FastEcho

TEST(FastEcho, AreasFromTheAreaRecords) {
    ScratchDir dir;
    // The second argument is the storage type: 0 gives Hudson, 7 drops the record, and 5 keeps the
    // area with format 0. The third is the kind, where 1 becomes net and 2 local. Four of the five
    // records survive, and with the netmail area in front that makes the five areas expected
    // below.
    dir.write("fastecho.cfg", fastEchoConfig(6, {fastEchoArea("HUDS", 0, 0, 0, 0), fastEchoArea("SKIP", 7, 0, 0, 0),
                                                 fastEchoArea("NET", 1, 1, 26, 1), fastEchoArea("SQ", 2, 2, 25, 0),
                                                 fastEchoArea("ODD", 5, 0, 0, 0)}));
    FakeContext ctx;
    importFastEcho(dir.file("fastecho.cfg"), ctx);
    ASSERT_EQ(ctx.areas.size(), 5u);
    const AreaDef& net = ctx.areas[0];
    EXPECT_EQ(net.tag, "NETMAIL");
    EXPECT_EQ(net.description, "FastEcho Netmail Area");
    EXPECT_EQ(net.path, "/fido/NETMAIL");
    EXPECT_EQ(net.group, '0');
    EXPECT_EQ(formatAddressDomain(net.address), "2:5020/1@fidonet");
    EXPECT_EQ(ctx.areas[1].format(), FormatHudson);
    EXPECT_EQ(ctx.areas[1].path, "/fido/HUDSON");
    EXPECT_EQ(ctx.areas[1].board, 7);
    // Group numbers count through the letters first and then the digits: 0 is 'A' here, 25 is 'Z'
    // for SQ, and 26 becomes '1' for NET. The '0' above belongs to the netmail area, which has no
    // record in this list.
    EXPECT_EQ(ctx.areas[1].group, 'A');
    EXPECT_EQ(ctx.areas[1].originText, "The origin");
    EXPECT_EQ(formatAddress(ctx.areas[1].address), "2:5020/1.7");
    EXPECT_EQ(ctx.areas[2].tag, "NET");  // storage type 7 skipped, the next still read
    EXPECT_EQ(ctx.areas[2].kind(), KindNet);
    EXPECT_EQ(ctx.areas[2].group, '1');
    EXPECT_EQ(ctx.areas[2].path, "/fido/NET");
    EXPECT_TRUE(ctx.areas[2].originText.empty());  // origin 1 of one record: none
    EXPECT_EQ(ctx.areas[3].kind(), KindLocal);
    EXPECT_EQ(ctx.areas[3].group, 'Z');
    EXPECT_EQ(ctx.areas[4].format(), 0);
    EXPECT_TRUE(ctx.messages.empty());
}

TEST(FastEcho, BadFiles) {
    // Each row names the damage, the text numbers in the order they must be reported, and how many
    // areas may remain. A wrong revision or a short main record stops the import before the
    // netmail area is stored. A claimed count of 65535 over one real record still keeps the
    // netmail area and that record, so two areas remain, and then reports 132 once the data runs
    // out.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::vector<int> messages;
        size_t areas;
    } cases[] = {
        {"revision 5", fastEchoConfig(5, {fastEchoArea("A", 1, 0, 0, 0)}), {130, 132}, 0},
        {"short main record", std::vector<uint8_t>(1000, 0), {132}, 0},
        {"65535 areas claimed", fastEchoConfig(6, {fastEchoArea("A", 1, 0, 0, 0)}, 65535), {132}, 2},
    };
    for (Case& c : cases) {
        ScratchDir dir;
        dir.write("fe.cfg", c.bytes);
        // A new context per case keeps areas and messages of one damaged file out of the next
        // comparison.
        FakeContext ctx;
        importFastEcho(dir.file("fe.cfg"), ctx);
        EXPECT_EQ(ctx.messages, c.messages) << c.name;
        EXPECT_EQ(ctx.areas.size(), c.areas) << c.name;
    }
}

// ---------------------------------------------------------------- FMail

TEST(FMail, BoardWinsGroupsAndPassthrough) {
    ScratchDir dir;
    dir.write("FMAIL.CFG", fmailConfig());  // as a DOS system names it
    // The area list opens with 50 bytes that belong to no area; the records are appended behind
    // them. PASS has neither a board nor a path and is dropped, so three areas remain with the
    // netmail one.
    RecordBuilder ar(50);
    ar.append(fmailArea("BOTH", 12, "C:\\FIDO\\JAM\\BOTH", 0x14, 0))
        .append(fmailArea("PASS", 0, "", 1, 0))
        .append(fmailArea("JAMLOC", 0, "C:\\FIDO\\JAM\\LOC", 0, 1));
    dir.write("fmail.ar", ar.bytes);
    FakeContext ctx;
    // The directory is given with a trailing slash here and without one in the next test, so both
    // spellings must work.
    importFMail(dir.path() + "/", ctx);
    ASSERT_EQ(ctx.areas.size(), 3u);
    EXPECT_EQ(ctx.areas[0].description, "FMail Netmail Area");
    EXPECT_EQ(ctx.areas[0].path, "/fido/NET");
    // BOTH carries board 12 as well as a JAM path; the board decides, so the path does not make it
    // a JAM area.
    EXPECT_EQ(ctx.areas[1].format(), FormatHudson);
    EXPECT_EQ(ctx.areas[1].board, 12);
    // The groups are a bit mask and the lowest set bit names the group: 0x14 has bits 2 and 4, and
    // bit 2 is 'C'.
    EXPECT_EQ(ctx.areas[1].group, 'C');
    EXPECT_EQ(formatAddress(ctx.areas[1].address), "2:5020/1.3");
    EXPECT_EQ(ctx.areas[1].originText, "FMail origin");
    EXPECT_EQ(ctx.areas[2].format(), FormatJam);
    EXPECT_EQ(ctx.areas[2].path, "/fido/JAM/LOC");
    EXPECT_EQ(ctx.areas[2].kind(), KindLocal);
    EXPECT_EQ(ctx.areas[2].group, 'A');  // no group bit: the default group
}

TEST(FMail, ShortConfigImportsNothingSilently) {
    ScratchDir dir;
    dir.write("fmail.cfg", std::vector<uint8_t>(100, 0));
    FakeContext ctx;
    importFMail(dir.path(), ctx);
    EXPECT_TRUE(ctx.areas.empty());
    // A configuration cut to 100 bytes is left without a report, unlike the short files of the
    // other formats, which give 132.
    EXPECT_TRUE(ctx.messages.empty());
}

// ---------------------------------------------------------------- FrontDoor

TEST(FrontDoor, FoldersSeparatorsAndFlags) {
    ScratchDir dir;
    dir.write("setup.fd", frontDoorSetup(dir.path()));
    RecordBuilder folders(0);
    // The second value is a set of flag bits. GONE is dropped for 0x20000000, 0x00000200 turns a
    // folder into a separator, and 0x01000000 is the JAM bit that HUDJAM and JAMNET share. A
    // folder with no bits set, PRIVATE, falls back to a local area in Fido format.
    folders.append(folder("HUDJAM", 0x10000000 | 0x01000000 | 0x80000000))
        .append(folder("GONE", 0x20000000))
        .append(folder("-- Local --", 0x00000200))
        .append(folder("PRIVATE", 0))
        .append(folder("JAMNET", 0x01000000 | 0x08000000));
    dir.write("folder.fd", folders.bytes);
    FakeContext ctx;
    importFrontDoor(dir.path(), ctx);
    ASSERT_EQ(ctx.areas.size(), 5u);
    EXPECT_EQ(ctx.areas[0].description, "FrontDoor Netmail Area");
    EXPECT_TRUE(ctx.areas[0].state & StateNumericGroup);
    EXPECT_EQ(ctx.areas[1].format(), FormatHudson);  // Hudson wins over JAM
    EXPECT_EQ(ctx.areas[1].kind(), KindEcho);
    EXPECT_EQ(ctx.areas[1].group, 32);
    EXPECT_EQ(ctx.areas[1].originText, "FD origin two");
    EXPECT_EQ(formatAddress(ctx.areas[1].address), "2:5020/1.1");
    EXPECT_TRUE(ctx.areas[2].isSeparator());
    EXPECT_EQ(ctx.areas[2].description, "-- Local --");
    // The text of a separator goes into the description. Its tag stays empty, so it cannot be
    // found or refused as a duplicate of another separator.
    EXPECT_TRUE(ctx.areas[2].tag.empty());
    EXPECT_EQ(ctx.separators, 1);
    EXPECT_EQ(ctx.areas[3].kind(), KindLocal);
    EXPECT_EQ(ctx.areas[3].format(), FormatFido);
    EXPECT_EQ(ctx.areas[4].format(), FormatJam);
    EXPECT_EQ(ctx.areas[4].kind(), KindNet);
    EXPECT_EQ(ctx.areas[4].path, "/fido/JAMNET");
}

TEST(FrontDoor, OneChangedByteFailsTheCrc) {
    ScratchDir dir;
    std::vector<uint8_t> setup = frontDoorSetup(dir.path());
    // Exclusive-or with 1 changes the byte whatever its value was, so the stored checksum can no
    // longer match. The folder list written below is intact, which shows that a bad setup alone
    // prevents the import and that the netmail area is not stored either.
    setup[100] ^= 1;
    dir.write("setup.fd", setup);
    dir.write("folder.fd", folder("X", 0).bytes);
    FakeContext ctx;
    importFrontDoor(dir.path(), ctx);
    EXPECT_TRUE(ctx.areas.empty());
    EXPECT_EQ(ctx.messages, std::vector<int>{136});
}

// ---------------------------------------------------------------- GEcho

TEST(GEcho, NewerLayoutStorageAndKinds) {
    ScratchDir dir;
    dir.write("setup.ge", gechoSetup(5605, 2));
    // The values after the name are options, kind, storage, and one that is 1 for HUD, which gets
    // an origin of the setup, and 0 for NET4, which gets its own. NONE goes because storage 0
    // means no message base in this layout, and EXCL goes because of option 16. Kinds 4 and 9
    // become net and local.
    dir.write("areafile.ge", gechoAreaFile({{"HUD", 0, 0, 1, 1}, {"NONE", 0, 0, 0, 0}, {"EXCL", 16, 0, 3, 0},
                                            {"NET4", 0, 4, 3, 0}, {"MSG", 0, 9, 2, 0}}));
    FakeContext ctx;
    importGEcho(dir.path(), ctx);
    ASSERT_EQ(ctx.areas.size(), 4u);
    EXPECT_EQ(ctx.areas[0].description, "GEcho Netmail Area");
    EXPECT_EQ(ctx.areas[1].format(), FormatHudson);
    EXPECT_EQ(ctx.areas[1].board, 4);
    EXPECT_EQ(ctx.areas[1].originText, "GEcho origin one");
    EXPECT_EQ(formatAddress(ctx.areas[1].address), "2:5020/1.5");
    EXPECT_EQ(ctx.areas[2].tag, "NET4");
    EXPECT_EQ(ctx.areas[2].kind(), KindNet);
    EXPECT_EQ(ctx.areas[2].format(), FormatJam);
    EXPECT_EQ(ctx.areas[2].originText, "own origin");
    EXPECT_EQ(ctx.areas[3].format(), FormatFido);
    EXPECT_EQ(ctx.areas[3].kind(), KindLocal);
    EXPECT_EQ(ctx.areas[3].path, "/fido/MSG");
}

TEST(GEcho, OlderLayoutByLengthAndBadSetups) {
    ScratchDir dir;
    // A setup of 4930 bytes selects the older layout, where the storage comes from the option
    // bits: bit 10 gives Fido, and no bit gives Hudson. HUD has storage value 0, which dropped
    // NONE in the newer layout, yet it is kept here. OFF is dropped for option 4.
    dir.write("setup.ge", gechoSetup(4930, 2));
    dir.write("areafile.ge", gechoAreaFile({{"MSG", 1 << 10, 0, 0, 0}, {"HUD", 0, 0, 0, 0}, {"OFF", 4, 0, 0, 0}}));
    FakeContext ctx;
    importGEcho(dir.path(), ctx);
    ASSERT_EQ(ctx.areas.size(), 3u);
    EXPECT_EQ(ctx.areas[1].format(), FormatFido);
    EXPECT_EQ(ctx.areas[2].format(), FormatHudson);
    EXPECT_EQ(formatAddress(ctx.areas[2].address), "2:5020/1.5");

    // 4929 is one byte less than the older layout needs, and 5000 lies between the two layouts and
    // fits neither, so both give 132. The last row has a valid length, so its 177 can come only
    // from the revision.
    struct Case {
        size_t length;
        int revision;
        int message;
    } cases[] = {{4929, 2, 132}, {5000, 2, 132}, {5605, 3, 177}};
    for (const Case& c : cases) {
        // This replaces the setup while the area list from above stays in place, so an empty
        // result is due to the setup.
        dir.write("setup.ge", gechoSetup(c.length, c.revision));
        FakeContext bad;
        importGEcho(dir.path(), bad);
        EXPECT_TRUE(bad.areas.empty()) << c.length;
        EXPECT_EQ(bad.messages, std::vector<int>{c.message}) << c.length;
    }
}

// ---------------------------------------------------------------- IMail

TEST(IMail, VersionLayoutsAndBaseTypes) {
    ScratchDir dir;
    dir.write("imail.cf", imailConfig());
    RecordBuilder ar(0);
    // The second argument packs two values. The low four bits are the storage: 3 is Hudson, 4 is
    // JAM, and 15 drops SKIP. The bits above them are the kind: 0x83 is an echo, 0x92 local and
    // 0xA4 net. OPT is dropped for option 0x20, so three records follow the netmail area.
    ar.append(imailArea("HUD", 0x83, 0)).append(imailArea("SKIP", 0x8F, 0)).append(imailArea("JAMNET", 0xA4, 0))
        .append(imailArea("OPT", 0x81, 0x20)).append(imailArea("LOC", 0x92, 0));
    dir.write("imail.ar", ar.bytes);
    FakeContext ctx;
    importIMail(dir.path(), ctx);
    ASSERT_EQ(ctx.areas.size(), 4u);
    EXPECT_EQ(ctx.areas[0].description, "IMAIL Netmail Area");
    EXPECT_EQ(formatAddress(ctx.areas[0].address), "2:5020/1.9");
    EXPECT_EQ(ctx.areas[1].format(), FormatHudson);
    EXPECT_EQ(ctx.areas[1].kind(), KindEcho);
    EXPECT_EQ(ctx.areas[1].board, 5);
    EXPECT_EQ(ctx.areas[1].group, 7);
    EXPECT_TRUE(ctx.areas[1].state & StateNumericGroup);
    EXPECT_EQ(formatAddress(ctx.areas[1].address), "2:5020/1.33");
    EXPECT_EQ(ctx.areas[2].format(), FormatJam);
    EXPECT_EQ(ctx.areas[2].kind(), KindNet);
    EXPECT_EQ(ctx.areas[2].path, "/fido/JAMNET");
    EXPECT_EQ(ctx.areas[3].kind(), KindLocal);
}

// The three version letters: K with its own offsets, U and W sharing theirs
// and told apart by how much of imail.cf is read.
TEST(IMail, EachVersionReadsItsOwnLayout) {
    struct Layout {
        char version;
        size_t configSize, table, netmailEntry, netmailDir, recordSize, group, baseType, path, options;
    };
    const Layout layouts[] = {{'K', 12632, 33, 41, 9001, 2228, 176, 228, 230, 310},
                              {'U', 12369, 39, 47, 8997, 4608, 190, 242, 244, 324},
                              {'W', 12800, 39, 47, 8997, 4608, 190, 242, 244, 324}};
    for (const Layout& l : layouts) {
        ScratchDir dir;
        RecordBuilder cf(l.configSize);
        // Byte 1 holds the letter that selects the offsets. The netmail address is entry 1 of the
        // address table, eight bytes past its start: 33 + 8 = 41 for K and 39 + 8 = 47 for U and
        // W.
        cf.u8(0, 1).u8(1, uint8_t(l.version)).address(l.netmailEntry, 2, 5020, 1, 2);
        // This is entry 4 of the table, at 33 + 32 = 65 for K. The area record below stores 4
        // right after its group, and that index is how the area gets point 44.
        cf.address(l.table + 8 * 4, 2, 5020, 1, 44).text(l.netmailDir, "C:\\FIDO\\NET\\");
        dir.write("IMAIL.CF", cf.bytes);
        RecordBuilder ar(0);
        // The dropped record comes first, so SQUISH is read correctly only if the importer steps
        // over exactly one record of this version's size.
        for (uint8_t options : {uint8_t(0x20), uint8_t(0)}) {
            RecordBuilder r(l.recordSize);
            r.text(0, options ? "SKIPPED" : "SQUISH").u8(l.group, 3).u8(l.group + 1, 4).u8(l.baseType, 0x82);
            r.text(l.path, "C:\\FIDO\\SQ").u8(l.options, options);
            ar.append(r);
        }
        dir.write("imail.ar", ar.bytes);
        FakeContext ctx;
        importIMail(dir.path(), ctx);
        ASSERT_EQ(ctx.areas.size(), 2u) << l.version;
        EXPECT_EQ(ctx.areas[0].path, "/fido/NET") << l.version;
        EXPECT_EQ(formatAddress(ctx.areas[0].address), "2:5020/1.2") << l.version;
        EXPECT_EQ(ctx.areas[1].tag, "SQUISH") << l.version;
        EXPECT_EQ(ctx.areas[1].format(), FormatSquish) << l.version;
        EXPECT_EQ(ctx.areas[1].kind(), KindEcho) << l.version;
        EXPECT_EQ(ctx.areas[1].group, 3) << l.version;
        EXPECT_EQ(formatAddress(ctx.areas[1].address), "2:5020/1.44") << l.version;
        EXPECT_EQ(ctx.areas[1].path, "/fido/SQ") << l.version;
        EXPECT_TRUE(ctx.messages.empty()) << l.version;

        // A configuration shorter than its version reads is not imported.
        cf.bytes.resize(l.configSize - 1);
        dir.write("IMAIL.CF", cf.bytes);
        FakeContext shortRead;
        importIMail(dir.path(), shortRead);
        EXPECT_TRUE(shortRead.areas.empty()) << l.version;
        EXPECT_EQ(shortRead.messages, std::vector<int>{132}) << l.version;
    }
}

TEST(IMail, UnknownVersionReports131) {
    ScratchDir dir;
    // The 20000 zero bytes make the file longer than the 12800 bytes of the largest layout, so
    // only the letter X can be the reason for the refusal.
    dir.write("imail.cf", std::string("\x01X") + std::string(20000, '\0'));
    FakeContext ctx;
    importIMail(dir.path(), ctx);
    EXPECT_TRUE(ctx.areas.empty());
    EXPECT_EQ(ctx.messages, std::vector<int>{131});
}

// ---------------------------------------------------------------- WaterGate

TEST(WaterGate, AreaRecords) {
    ScratchDir dir;
    dir.write("wtrcfg.tdb", waterGateConfig("WtrGate Config 22", dir.path()));
    RecordBuilder base(26);
    // The area base starts with a 26-byte header holding a length-prefixed signature; the records
    // follow directly behind it.
    base.pascal(0, "WtrGate AreaBase 07");
    // GONE is dropped for the 1 after its name and SKIP4 for storage 4. The address number counts
    // from 1, so SQ gets the first address and NEWS the second.
    base.append(waterGateArea("SQ", 0, 0, 2, 9, 1, 1)).append(waterGateArea("GONE", 1, 0, 1, 0, 1, 0))
        .append(waterGateArea("SKIP4", 0, 0, 4, 0, 1, 0)).append(waterGateArea("NEWS", 0, 3, 3, 0, 2, 0));
    dir.write("areabase.tdb", base.bytes);
    FakeContext ctx;
    importWaterGate(dir.path(), ctx);
    ASSERT_EQ(ctx.areas.size(), 3u);
    EXPECT_EQ(ctx.areas[0].description, "WaterGate Netmail Area");
    EXPECT_EQ(ctx.areas[0].format(), FormatJam);
    EXPECT_EQ(formatAddressDomain(ctx.areas[0].address), "2:5020/1@fidonet");
    EXPECT_EQ(ctx.areas[1].format(), FormatSquish);
    // The stored group is 9; the importer adds one, so numbering starts at 1.
    EXPECT_EQ(ctx.areas[1].group, 10);
    EXPECT_EQ(formatAddress(ctx.areas[1].address), "2:5020/1");
    EXPECT_EQ(ctx.areas[1].originText, "WG origin one");
    EXPECT_EQ(ctx.areas[1].path, "/fido/SQ");
    EXPECT_EQ(ctx.areas[2].kind(), KindNews);
    EXPECT_EQ(formatAddress(ctx.areas[2].address), "2:5020/1.4");
    EXPECT_EQ(ctx.areas[2].originText, "own origin");
}

TEST(WaterGate, WrongSignatureReports216) {
    ScratchDir dir;
    dir.write("wtrcfg.tdb", waterGateConfig("WtrGate Config 21", dir.path()));
    FakeContext ctx;
    importWaterGate(dir.path(), ctx);
    EXPECT_TRUE(ctx.areas.empty());
    EXPECT_EQ(ctx.messages, std::vector<int>{216});
}

// Texts that fill their whole field, or claim more than it holds, end at the field.
TEST(BinaryImporters, TextsWithoutTheirEndAreCutAtTheField) {
    ScratchDir dir;
    RecordBuilder full(190);
    // The tag fills bytes 0 to 51 and the board follows at 52, so a read that waits for a zero
    // byte would take the 7 into the tag. The description fills 138 to 189, the last bytes of the
    // 190-byte record.
    full.text(0, std::string(52, 'T')).u16(52, 7).u16(62, 1).text(82, "C:\\FIDO\\T").text(138, std::string(52, 'd'));
    dir.write("fe.cfg", fastEchoConfig(6, {full}));
    FakeContext fastEcho;
    importFastEcho(dir.file("fe.cfg"), fastEcho);
    ASSERT_EQ(fastEcho.areas.size(), 2u);
    EXPECT_EQ(fastEcho.areas[1].tag, std::string(52, 'T'));  // the board field after it is not taken
    EXPECT_EQ(fastEcho.areas[1].description, std::string(52, 'd'));  // ends with the record

    dir.write("wtrcfg.tdb", waterGateConfig("WtrGate Config 22", dir.path()));
    RecordBuilder base(26);
    base.pascal(0, "WtrGate AreaBase 07");
    RecordBuilder r(501);
    // The length byte claims 200 characters for a field of 60. Reading on would take in the length
    // byte and text of the description at 124. The path claims 255, but only 501 - 284 = 217 bytes
    // are left in the record.
    r.u8(63, 200).text(64, std::string(60, 't')).pascal(124, "Desc").u8(203, 1).u8(282, 3);
    r.u8(283, 255).text(284, std::string(217, 'p'));  // the path runs to the record's end
    dir.write("areabase.tdb", base.append(r).bytes);
    FakeContext waterGate;
    importWaterGate(dir.path(), waterGate);
    ASSERT_EQ(waterGate.areas.size(), 2u);
    EXPECT_EQ(waterGate.areas[1].tag, std::string(60, 't'));
    EXPECT_EQ(waterGate.areas[1].description, "Desc");
    // The path has only an upper bound and must consist of nothing but p, so bytes from beyond the
    // record would be noticed.
    EXPECT_LE(waterGate.areas[1].path.size(), 217u);
    EXPECT_EQ(waterGate.areas[1].path.find_first_not_of('p'), std::string::npos);
}

TEST(AreaFile, SecondImportOfTheSameTosserOffersNetmailAgain) {
    ScratchDir dir;
    dir.write("wtrcfg.tdb", waterGateConfig("WtrGate Config 22", dir.path()));
    RecordBuilder base(26);
    base.pascal(0, "WtrGate AreaBase 07");
    dir.write("areabase.tdb", base.bytes);
    FakeContext ctx;
    // With no records behind the header, the netmail area is the sole area offered. The second run
    // offers the same tag again, and the context refuses it with 262 while the first one stays.
    importAreaFile(AreaFileType::WaterGate, dir.path() + "/", ctx);
    importAreaFile(AreaFileType::WaterGate, dir.path(), ctx);
    EXPECT_EQ(ctx.areas.size(), 1u);
    EXPECT_EQ(ctx.messages, std::vector<int>{262});
}

}  // namespace
