/*
 * Works out the defaults of a new message by fixed rules from the kinds, the areas, the settings
 * and the answered message. The functions share no state and ask the user nothing. The target area
 * has to be settled first, because sender, recipient and attributes are derived from it. Several
 * kind bits can be set at once, so the order of the tests decides which rule wins.
 */
#include "messages/compose/composition.h"

#include "config/area_settings.h"
#include "msgbase/control_lines.h"

namespace {

bool movesOrRepliesDirect(const AreaSettings& settings, uint32_t kinds) {
    return hasKind(kinds, ComposeMoved) || settings.replyDirect;
}

// A REPLYTO value "2:5020/1 John Doe": the address and the name after it.
bool splitReplyTo(std::string_view value, Party& party) {
    // Writes party only once every check has passed, so on false the caller's value is untouched.
    // The first word needs a '/' to count as an FTN address: "user@host John" passes the character
    // test but is rejected for lacking one.
    const size_t blank = value.find(' ');
    if (blank == std::string_view::npos || blank == 0) return false;
    const std::string_view addressText = value.substr(0, blank);
    for (char c : addressText)
        if (!(c >= '0' && c <= '9') && c != ':' && c != '/' && c != '.' && c != '@' &&
            !(c >= 'a' && c <= 'z') && !(c >= 'A' && c <= 'Z'))
            return false;
    if (addressText.find('/') == std::string_view::npos) return false;
    const FtnAddress address = parseFullAddress(addressText, FtnAddress{});
    if (address.zone == 0 && address.net == 0) return false;
    std::string_view name = value.substr(blank + 1);
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    if (name.empty()) return false;
    party = Party{std::string(name), address};
    return true;
}

}  // namespace

bool answersMessage(uint32_t kinds) {
    return hasKind(kinds, ComposeReply | ComposeQuoted | ComposeComment);
}

int composeTargetArea(const AreaTable& areas, const Settings& settings, int currentArea,
                      std::string_view shownArea, uint32_t kinds) {
    // An index outside the table comes back unchanged, so the caller has to check it itself.
    if (currentArea < 0 || size_t(currentArea) >= areas.size()) return currentArea;
    const AreaSettings& areaSettings = areaSettingsOf(areas[size_t(currentArea)], settings);
    if (!movesOrRepliesDirect(areaSettings, kinds)) return currentArea;
    if (!shownArea.empty()) {
        const int named = areas.findByTag(shownArea);
        if (named >= 0) return named;
    }
    if (!areaSettings.replyTo.empty()) {
        const int replyTo = areas.findByTag(areaSettings.replyTo);
        if (replyTo >= 0) return replyTo;
    }
    return currentArea;
}

std::string composeSubject(std::string_view answered, uint32_t kinds, bool editReplyRe) {
    // A forward combined with an answering kind is treated as an answer below.
    if (hasKind(kinds, ComposeForward | ComposeMoved) && !answersMessage(kinds)) return std::string(answered);
    if (!answersMessage(kinds)) return {};
    int count = 0;
    std::string bare = stripReplyPrefix(answered, count);
    if (!editReplyRe) return bare;
    // With a count of 2 found in the old prefix, the new prefix is made for 3.
    return replyPrefix(unsigned(count + 1)) + bare;
}

Party composeSender(const Settings& settings, const AreaDef& target, uint32_t kinds, const MsgHeader* answered) {
    Party sender;
    const std::optional<UserName>& groupUser = areaSettingsOf(target, settings).groupUser;
    if (groupUser) sender.name = groupUser->name;
    else if (!settings.userNames.empty()) sender.name = settings.userNames.front().name;
    // Zone 0 means the override has no address; its name is still used.
    if (groupUser && groupUser->address.zone != 0) {
        sender.address = groupUser->address;
        return sender;
    }
    sender.address = target.address;
    // The target's own address is the starting value that matching works on.
    if (answered && answersMessage(kinds) && akaMatchEnabled(target)) {
        // A pure comment goes to the answered message's recipient, so the address is matched
        // against that party; with a reply or quote bit it is the sender.
        const bool comment = hasKind(kinds, ComposeComment) && !hasKind(kinds, ComposeReply | ComposeQuoted);
        matchAka(settings, sender.address, comment ? answered->dest : answered->orig, target.address);
    }
    return sender;
}

RecipientChoice composeRecipient(const Settings& settings, const AreaDef& current, const AreaDef& target, uint32_t kinds,
                                 const MsgHeader* answered) {
    RecipientChoice choice;
    const bool targetNet = target.kind() == KindNet;
    // Replies are tested before comments, so they win when both bits are set. Outside netmail only
    // the name is filled in.
    if (hasKind(kinds, ComposeReply | ComposeQuoted) && answered) {
        choice.party.name = answered->from;
        if (targetNet) {
            choice.party.address = answered->orig;
            choice.replyAddress = answered->derived.rfcReplyTo;
            Party gated;
            // Name and address are replaced together, and only if the sender value splits cleanly;
            // otherwise the answered sender stays.
            if (!choice.replyAddress.empty() && splitReplyTo(answered->derived.rfcSender, gated))
                choice.party = gated;
        }
    } else if (hasKind(kinds, ComposeComment) && answered) {
        choice.party.name = answered->to;
        // The old destination address is taken over only when both areas are netmail.
        if (targetNet && current.kind() == KindNet) choice.party.address = answered->dest;
    } else if (hasKind(kinds, ComposeNew)) {
        choice.party.name = areaSettingsOf(target, settings).whoTo;
    }
    return choice;
}

uint32_t composeAttributes(const Settings& settings, const AreaDef& target, bool fileRequest) {
    // The request bit is set even if the configured attributes lack it, and the area's defaults
    // play no part.
    if (fileRequest) return (settings.attribsFrq | AttrFileRequest) & kAttributeBoxMask;
    const int32_t groupAttributes = areaSettingsOf(target, settings).attributes;
    // A negative value means "not set": a group value of -1 with an area value of 1 gives 1, and
    // two negative ones give 0.
    const int32_t attributes = groupAttributes >= 0 ? groupAttributes : target.attributes;
    return attributes < 0 ? 0 : uint32_t(attributes) & kAttributeBoxMask;
}

EditLines robotBody(std::string_view tearline) {
    EditLines body;
    body.push_back(makeEditLine("\n"));
    body.push_back(makeEditLine("--- " + std::string(tearline) + "\n"));
    return body;
}
