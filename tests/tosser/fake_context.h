/*
 * Gives the importer tests a place to send results and a way to make input. An importer calls
 * FakeContext through the ImportContext interface, and the tests then read its public members
 * directly. RecordBuilder fills a zeroed byte buffer at given offsets, and its chained calls
 * return the same object; the finished bytes are written to a scratch directory for the importer
 * to read.
 */
#pragma once
// An area table and reporter in memory, standing in for the configuration.

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "foundation/little_endian.h"
#include "foundation/text_utils.h"
#include "tests/support/scratch_dir.h"
#include "tosser/area_file.h"

class FakeContext : public ImportContext {
public:
    // The first area with a tag wins, ignoring case; a later one is dropped and leaves 262. Stored
    // separators are skipped in the comparison, so several with empty tags can coexist.
    void storeArea(AreaDef area) override {
        for (const AreaDef& a : areas)
            if (!area.isSeparator() && equalsNoCase(a.tag, area.tag)) {
                messages.push_back(262);
                return;
            }
        areas.push_back(std::move(area));
    }
    // The pointer leads into the areas vector, so a later storeArea can invalidate it. Separators
    // are not found.
    AreaDef* findArea(const std::string& tag) override {
        for (AreaDef& a : areas)
            if (!a.isSeparator() && equalsNoCase(a.tag, tag)) return &a;
        return nullptr;
    }
    void report(int textNumber, const std::vector<std::string>&) override { messages.push_back(textNumber); }
    // Adds to both lists, but messages also holds other reports, so their indexes need not
    // correspond.
    void reportBadLine(const std::string&, const std::string&, unsigned line) override {
        messages.push_back(MsgBadLine);
        badLines.push_back(line);
    }
    // A later offer replaces the earlier one.
    void offerIdentity(const std::vector<FtnAddress>& offered, const std::string& name) override {
        offeredAddresses = offered;
        offeredName = name;
    }
    std::string mapPath(const std::string& path) const override {
        std::string p = path;
        for (const auto& [from, to] : maps) replaceAll(p, from, to);
        return p;
    }
    std::string hudsonPath() const override { return "/fido/hudson"; }
    std::optional<FtnAddress> firstAka() const override { return aka; }
    // Zone 2 gives node 9999, which differs from the default aka, so a test can tell a matched
    // address from the fallback.
    FtnAddress matchAka(const FtnAddress& destination, const FtnAddress& fallback) const override {
        return destination.zone == 2 ? FtnAddress{2, 5020, 9999, 0, ""} : fallback;
    }
    void countSeparatorEntry() override { ++separators; }

    std::vector<AreaDef> areas;
    std::vector<int> messages;
    std::vector<unsigned> badLines;
    std::vector<FtnAddress> offeredAddresses;
    std::string offeredName;
    std::vector<std::pair<std::string, std::string>> maps{{"C:\\FIDO", "/fido"}};
    std::optional<FtnAddress> aka = FtnAddress{2, 5020, 1, 0, ""};
    int separators = 0;
};

using test_support::ScratchDir;

// Builds a binary record field by field at the offsets of a format.
class RecordBuilder {
public:
    explicit RecordBuilder(size_t size) : bytes(size, 0) {}
    RecordBuilder& u8(size_t at, uint8_t v) { bytes.at(at) = v; return *this; }
    RecordBuilder& u16(size_t at, uint16_t v) { check(at, 2); le::put16(&bytes[at], v); return *this; }
    RecordBuilder& u32(size_t at, uint32_t v) { check(at, 4); le::put32(&bytes[at], v); return *this; }
    // Writes no terminator; a text shorter than its field ends at the zeros already there.
    RecordBuilder& text(size_t at, const std::string& s) {
        check(at, s.size());
        std::copy(s.begin(), s.end(), bytes.begin() + long(at));
        return *this;
    }
    // The length is one byte, so s may have at most 255 characters.
    RecordBuilder& pascal(size_t at, const std::string& s) {
        u8(at, uint8_t(s.size()));
        return text(at + 1, s);
    }
    RecordBuilder& address(size_t at, int zone, int net, int node, int point) {
        return u16(at, uint16_t(zone)).u16(at + 2, uint16_t(net)).u16(at + 4, uint16_t(node)).u16(at + 6, uint16_t(point));
    }
    // Later offsets still count from the start of the whole buffer. Do not append a builder to
    // itself, since the insert would read from the vector it is changing.
    RecordBuilder& append(const RecordBuilder& other) {
        bytes.insert(bytes.end(), other.bytes.begin(), other.bytes.end());
        return *this;
    }
    std::vector<uint8_t> bytes;

private:
    void check(size_t at, size_t n) const {
        if (at + n > bytes.size()) std::abort();  // a builder mistake, not a test result
    }
};
