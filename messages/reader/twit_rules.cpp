/*
 * Decides what happens to a message by the first twit rule that matches it, and whether moving
 * through the area then passes over it.
 */
#include "messages/reader/twit_rules.h"

#include "foundation/text_utils.h"
#include "msgbase/control_lines.h"

namespace {

bool personMatches(const TwitEntry& rule, const std::string& name, const FtnAddress& address) {
    if (!wildcardMatchNoCase(name, rule.pattern)) return false;
    // A rule without an address pattern matches no person, whatever the name.
    if (rule.addressPattern.empty()) return false;
    return wildcardMatchNoCase(formatAddress(address), rule.addressPattern);
}

bool ruleMatches(const TwitEntry& rule, int areaKind, const MsgHeader& header) {
    if ((rule.kind & 1) && personMatches(rule, header.from, header.orig)) return true;
    if ((rule.kind & 2) && areaKind == KindNet && personMatches(rule, header.to, header.dest)) return true;
    // The subject test looks for the pattern as plain text anywhere in the subject and ignores the
    // address pattern.
    if ((rule.kind & 4) && findNoCase(header.subject, rule.pattern) != std::string::npos)
        return true;
    return false;
}

}  // namespace

std::optional<TwitMode> twitAction(const AreaSettings& area, int areaKind, const MsgHeader& header) {
    for (const TwitEntry& rule : area.twits) {
        if (!ruleMatches(rule, areaKind, header)) continue;
        // The first match settles the matter: if its mode lies above TwitIgnore the result is
        // empty, and later rules are not tried.
        const uint8_t mode = rule.mode == TwitNone ? area.twitMode : rule.mode;
        if (mode <= TwitIgnore) return TwitMode(mode);
        return std::nullopt;
    }
    return std::nullopt;
}

bool isSkipped(std::optional<TwitMode> action, const Settings& settings, const MsgHeader& header) {
    if (!action) return false;
    if (*action == TwitIgnore) return true;
    if (*action == TwitSkip) return !isOwnIdentity(settings, std::string_view(header.to), nullptr);
    return false;
}
