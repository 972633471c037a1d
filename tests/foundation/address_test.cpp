/*
 * Checks how FTN addresses are read from text, printed, compared and classified. A table of cases
 * runs through one parameterised test, which picks one of two parsers by a flag and compares the
 * result with the expected fields. Parsing is given kReference, from which a short address may
 * take its missing parts.
 */
#include <gtest/gtest.h>

#include "foundation/ftn_address.h"

namespace {

// The point 7 occurs in no expected result, so a point wrongly taken over from here would show.
const FtnAddress kReference{2, 5020, 1042, 7, "ref"};

struct ParseCase {
    const char* text;
    // Picks parseFullAddress when true, parseAddress when false. The same ".3" gives node 3 with
    // the first, but point 3 of node 1042 with the second.
    bool full;
    FtnAddress expected;
};

// gtest finds this by the argument's namespace and prints the quoted text in place of the struct's
// raw bytes.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class AddressParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(AddressParse, ParsesAgainstReference) {
    const ParseCase& c = GetParam();
    FtnAddress a = c.full ? parseFullAddress(c.text, kReference) : parseAddress(c.text, kReference);
    EXPECT_EQ(a, c.expected) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AddressParse,
    ::testing::Values(
        ParseCase{"2:5020/1.3@fidonet", true, {2, 5020, 1, 3, "fidonet"}},
        ParseCase{"1:234/56", true, {1, 234, 56, 0, ""}},
        ParseCase{"234/56", false, {2, 234, 56, 0, "ref"}},        // reference zone, domain untouched
        ParseCase{"99", false, {2, 5020, 99, 0, "ref"}},           // node alone
        ParseCase{".3", false, {2, 5020, 1042, 3, "ref"}},         // keeps node, sets point
        ParseCase{".3", true, {2, 5020, 3, 0, ""}},                // leading stop dropped
        ParseCase{"2:5020", false, {2, 5020, 5020, 0, "ref"}},     // zone and net: node = net
        ParseCase{"x3:4/5", true, {3, 4, 5, 0, ""}},               // leading non-digits skipped
        ParseCase{"1:2/70000", true, {1, 2, int16_t(70000), 0, ""}},  // cut to 16 bits
        ParseCase{"", false, {2, 5020, 1042, 0, "ref"}}));         // point never inherited

TEST(AddressFormat, PrintedForms) {
    FtnAddress a = parseFullAddress("2:5020/1.3@fidonet", kReference);
    EXPECT_EQ(formatAddressDomain(a), "2:5020/1.3@fidonet");
    EXPECT_EQ(formatAddress(a), "2:5020/1.3");
    EXPECT_EQ(formatAddress3D(a), "2:5020/1");
    // A zone of 0 is left out together with its colon, as a point of 0 is with its stop.
    EXPECT_EQ(formatAddress(FtnAddress{0, 5020, 1, 0, ""}), "5020/1");
    EXPECT_EQ(formatAddress(FtnAddress{1, -1, 40000 - 65536, 0, ""}), "1:-1/-25536");
}

TEST(AddressFormat, LongDomainIsCut) {
    std::string text = "1:2/3@" + std::string(200, 'd');
    // The 200 letters are cut to kDomainLimit; the parse does not fail on them.
    FtnAddress a = parseFullAddress(text, kReference);
    EXPECT_EQ(a.domain.size(), kDomainLimit);
    EXPECT_LE(formatAddressDomain(a).size(), kAddressTextLimit);
}

TEST(AddressCompare, ZoneZeroNeverEqualAndDomainsAreCaseSensitive) {
    FtnAddress zoneless{0, 1, 2, 0, ""};
    // With zone 0 an address does not even equal itself.
    EXPECT_FALSE(sameAddress(zoneless, zoneless));
    EXPECT_FALSE(sameAddress(nullptr, &zoneless));
    FtnAddress a{2, 5020, 1, 0, "fidonet"};
    FtnAddress b{2, 5020, 1, 0, "FidoNet"};
    EXPECT_TRUE(sameAddress(a, b));
    EXPECT_FALSE(sameAddressDomain(a, b));
    b.domain = "fidonet";
    EXPECT_TRUE(sameAddressDomain(a, b));
}

TEST(AddressText, FullAddressAndInternetTests) {
    EXPECT_TRUE(isFullAddress("2:5020/1"));
    EXPECT_FALSE(isFullAddress("0:5020/1"));
    EXPECT_FALSE(isFullAddress("2:0/1"));
    EXPECT_FALSE(isFullAddress("5020/1"));
    EXPECT_FALSE(isFullAddress("John Doe"));
    // Only what stands before the '@' counts, so the letters of "fidonet" do no harm here.
    EXPECT_TRUE(hasNoLetterBeforeAt("2:5020/1@fidonet"));
    EXPECT_FALSE(hasNoLetterBeforeAt("john@example.com"));
    EXPECT_TRUE(hasNoLetterBeforeAt(""));
}

}  // namespace
