/*
 * Looks up an address book entry by its macro name and copies it into a composition, cutting each
 * field to its limit. When that changes the recipient address, the sender address is chosen again
 * to suit it. The pick list rows use the same gate rules for name and address, so they show what
 * would be applied.
 */
#include "messages/compose/address_book.h"

#include <cstdio>

#include "foundation/text_utils.h"
#include "msgbase/control_lines.h"

namespace {

constexpr size_t kRecipientNameLimit = 35;
constexpr size_t kRecipientAddressLimit = 75;
constexpr size_t kSubjectFieldLimit = 71;

std::string entryName(const AddressBookEntry& entry, const Settings& settings) {
    // The gate's name stands in only when the entry gave none of its own; the address follows the
    // same rule separately.
    if (entry.usenet && !entry.nameGiven) return settings.uucpGateName.value_or("");
    return entry.name;
}

FtnAddress entryAddress(const AddressBookEntry& entry, const Settings& settings) {
    if (entry.usenet && !entry.addressGiven) return settings.uucpGateAddress;
    return entry.address;
}

}  // namespace

const AddressBookEntry* findAddressBookEntry(const Settings& settings, std::string_view text) {
    const std::string_view wanted = trimRightView(skipBlanks(text));
    if (wanted.empty()) return nullptr;
    for (const AddressBookEntry& entry : settings.addressBook)
        if (equalsNoCase(entry.macro, wanted)) return &entry;
    return nullptr;
}

void applyAddressBookEntry(Composition& c, const AddressBookEntry& entry, const Settings& settings,
                           const AreaDef& target) {
    TemplateVars& v = c.vars;
    v.toName = cutTo(entryName(entry, settings), kRecipientNameLimit);
    // Kept for the comparison at the end: only a changed address calls for a new sender, and
    // outside netmail it never changes here.
    const std::string before = v.toAddress;
    if (target.kind() == KindNet)
        v.toAddress = cutTo(formatAddressDomain(entryAddress(entry, settings)), kRecipientAddressLimit);
    if (v.subject.empty()) v.subject = cutTo(entry.subject, kSubjectFieldLimit);
    if (!entry.email.empty()) {
        c.replyAddress = entry.email;
        v.replyAddress = entry.email;
    }
    // Zero or a negative number sets nothing, and the mask lets through only bits that belong to
    // attribute boxes.
    if (entry.attributes > 0) c.attributes |= uint32_t(entry.attributes) & kAttributeBoxMask;
    if (v.toAddress != before) matchSenderToRecipient(c, settings, target);
}

void matchSenderToRecipient(Composition& c, const Settings& settings, const AreaDef& target) {
    if (!akaMatchEnabled(target) || c.vars.toAddress.empty()) return;
    FtnAddress sender;
    // The target's own address serves as reference for parsing the recipient's.
    matchAka(settings, sender, parseFullAddress(c.vars.toAddress, target.address), target.address);
    c.vars.fromAddress = formatAddressDomain(sender);
}

std::string addressBookRow(const AddressBookEntry& entry, const Settings& settings) {
    const std::string who = entry.email.empty() ? entryName(entry, settings) : entry.email;
    const std::string address = formatAddress(entryAddress(entry, settings));
    char row[128];
    // The columns have fixed widths, longer text being cut: 12 + 35 + 20 and two blanks make 69
    // characters, well within the buffer.
    std::snprintf(row, sizeof row, "%-12.12s %-35.35s %-20.20s", entry.macro.c_str(), who.c_str(), address.c_str());
    return row;
}
