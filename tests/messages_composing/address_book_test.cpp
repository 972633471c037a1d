// The address book in the header dialog: finding an entry by macro name and
// what it fills in.

#include <gtest/gtest.h>

#include "messages/compose/address_book.h"

namespace {

// Holds two address book entries, a gate, one AKA rule and a netmail and an echomail area, so that
// a test can apply either entry in either kind of area. The areas point into the settings member,
// so a copied BookWorld would still refer to the original's settings.
struct BookWorld {
    Settings settings = Settings::defaults("/tmp", 80);
    AreaDef net, echo;

    BookWorld() {
        AddressBookEntry karl;
        karl.macro = "karl";
        karl.name = "Karl Weber";
        karl.subject = "Points";
        karl.address = parseAddress("1:234/5", {});
        karl.addressGiven = true;
        karl.attributes = AttrCrash;
        AddressBookEntry mail;
        mail.macro = "sabine";
        mail.email = "sabine@example.org";
        mail.usenet = true;
        // This entry has neither a name nor an address of its own, which is why the gate's name
        // and address are filled in for it.
        mail.nameGiven = false;
        settings.addressBook = {karl, mail};
        settings.uucpGateName = "UUCP";
        settings.uucpGateAddress = parseAddress("2:2/0", {});
        // Recipients in zone 1 are written to from 1:2/3.4. Karl's 1:234/5 falls under the
        // pattern, the gate's 2:2/0 does not.
        settings.akaMatches = {AkaMatch{"1:*", parseAddress("1:2/3.4", {})}};
        net.setType(FormatJam, KindNet);
        net.address = parseAddress("2:200/1", {});
        net.settings = &settings.defaultSettings;
        echo = net;
        echo.setType(FormatJam, KindEcho);
    }
};

TEST(AddressBook, FoundByMacroNameWithoutCase) {
    BookWorld w;
    // The trailing blank is ignored as well as the case. The assertion comes first because the
    // next line dereferences the result.
    ASSERT_NE(findAddressBookEntry(w.settings, "KARL "), nullptr);
    EXPECT_EQ(findAddressBookEntry(w.settings, "KARL")->name, "Karl Weber");
    // The macro is the only key: the full name finds nothing, and neither does an empty one.
    EXPECT_EQ(findAddressBookEntry(w.settings, "Karl Weber"), nullptr);
    EXPECT_EQ(findAddressBookEntry(w.settings, ""), nullptr);
}

TEST(AddressBook, EntryFillsRecipientSubjectAttributesAndMatchesTheSender) {
    BookWorld w;
    Composition c;
    c.vars.fromAddress = "2:200/1@fidonet";
    c.attributes = AttrPrivate;
    applyAddressBookEntry(c, *findAddressBookEntry(w.settings, "karl"), w.settings, w.net);
    EXPECT_EQ(c.vars.toName, "Karl Weber");
    EXPECT_EQ(formatAddress(parseFullAddress(c.vars.toAddress, {})), "1:234/5");
    EXPECT_EQ(c.vars.subject, "Points");
    // The entry's attributes are added to those already set, so Private survives next to Crash.
    EXPECT_EQ(c.attributes, uint32_t(AttrPrivate | AttrCrash));
    EXPECT_EQ(formatAddress(parseFullAddress(c.vars.fromAddress, {})), "1:2/3.4");

    // A subject already typed stays; in echomail no address is filled in.
    Composition e;
    e.vars.subject = "Mine";
    applyAddressBookEntry(e, *findAddressBookEntry(w.settings, "karl"), w.settings, w.echo);
    EXPECT_EQ(e.vars.subject, "Mine");
    EXPECT_EQ(e.vars.toAddress, "");
}

TEST(AddressBook, UsenetEntryGoesToTheGateWithTheReplyAddress) {
    BookWorld w;
    Composition c;
    applyAddressBookEntry(c, *findAddressBookEntry(w.settings, "sabine"), w.settings, w.net);
    EXPECT_EQ(c.vars.toName, "UUCP");
    EXPECT_EQ(formatAddress(parseFullAddress(c.vars.toAddress, {})), "2:2/0");
    EXPECT_EQ(c.replyAddress, "sabine@example.org");
    // The list row shows the mail address where a name would stand and the gate's address in the
    // last column.
    EXPECT_EQ(addressBookRow(*findAddressBookEntry(w.settings, "sabine"), w.settings),
              "sabine       sabine@example.org                  2:2/0               ");
}

}  // namespace
