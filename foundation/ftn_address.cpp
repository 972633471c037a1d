/*
 * Turns FidoNet address text into records, prints them and compares them. A full address goes
 * through parseFullAddress, which cuts off the domain and hands the rest to parseAddress; that one
 * peels off zone, net, node and point from the left. The functions keep no state between calls:
 * what a text leaves out comes from the reference passed in.
 */
#include "foundation/ftn_address.h"

#include <cstdio>

#include "foundation/text_utils.h"

namespace {

// Callers pass the text from the number to its end, separators included, and count on parseLong
// stopping there: "5020/1" gives 5020.
int16_t number16(std::string_view text) { return int16_t(parseLong(text)); }

std::string zoneText(const FtnAddress& a) { return a.zone ? std::to_string(a.zone) + ":" : ""; }
std::string pointText(const FtnAddress& a) { return a.point ? "." + std::to_string(a.point) : ""; }

}  // namespace

// Against the reference 2:5020/1.9, "5030/7.3" gives 2:5030/7.3, "7" gives 2:5020/7 and ".3" gives
// 2:5020/1.3.
FtnAddress parseAddress(std::string_view text, const FtnAddress& reference) {
    FtnAddress a = reference;
    a.point = 0;
    text = text.substr(0, kAddressTextLimit);
    bool zoneGiven = false;
    if (size_t colon = text.find(':'); colon != std::string_view::npos) {
        a.zone = number16(text);
        text = text.substr(colon + 1);
        zoneGiven = true;
    }
    if (size_t slash = text.find('/'); slash != std::string_view::npos) {
        a.net = number16(text);
        text = text.substr(slash + 1);
    } else if (zoneGiven) {
        a.net = number16(text);
    }
    if (size_t dot = text.find('.'); dot != std::string_view::npos) {
        // A dot in front means a point alone, so the node of the reference stays.
        if (dot != 0) a.node = number16(text);
        a.point = number16(text.substr(dot + 1));
    } else if (!text.empty()) {
        a.node = number16(text);
    }
    return a;
}

// A text without digits leaves nothing to parse and gives the reference without its point and
// domain.
FtnAddress parseFullAddress(std::string_view text, const FtnAddress& reference) {
    size_t start = 0;
    while (start < text.size() && !(text[start] >= '0' && text[start] <= '9')) ++start;
    std::string_view work = text.substr(start).substr(0, kAddressTextLimit);
    std::string domain;
    if (size_t at = work.find('@'); at != std::string_view::npos) {
        domain = std::string(work.substr(at + 1, kDomainLimit));
        work = work.substr(0, at);
    }
    FtnAddress a = parseAddress(work, reference);
    // Replaces the domain copied from the reference, also by an empty one when the text has no
    // '@'.
    a.domain = domain;
    return a;
}

std::string formatAddress(const FtnAddress& a) {
    return zoneText(a) + std::to_string(a.net) + "/" + std::to_string(a.node) + pointText(a);
}

std::string formatAddressDomain(const FtnAddress& a) {
    std::string text = formatAddress(a);
    if (!a.domain.empty()) text += "@" + a.domain;
    return cutTo(text, kAddressTextLimit);
}

std::string formatAddress3D(const FtnAddress& a) {
    return zoneText(a) + std::to_string(a.net) + "/" + std::to_string(a.node);
}

bool sameAddress(const FtnAddress* a, const FtnAddress* b) {
    // A zero zone means no usable address, so two records with zone 0 are unequal even when all
    // their fields agree.
    if (!a || !b || a->zone == 0 || b->zone == 0) return false;
    return a->zone == b->zone && a->net == b->net && a->node == b->node && a->point == b->point;
}

bool sameAddress(const FtnAddress& a, const FtnAddress& b) { return sameAddress(&a, &b); }

bool sameAddressDomain(const FtnAddress& a, const FtnAddress& b) {
    return sameAddress(a, b) && a.domain == b.domain;
}

bool isFullAddress(std::string_view text) {
    if (text.empty() || !(text[0] >= '0' && text[0] <= '9')) return false;
    size_t colon = text.find(':');
    if (colon == std::string_view::npos || text.find('/') == std::string_view::npos) return false;
    return parseLong(text) != 0 && parseLong(text.substr(colon + 1)) != 0;
}

// An empty text passes, and without an '@' the whole text is checked.
bool hasNoLetterBeforeAt(std::string_view text) {
    for (char c : text) {
        if (c == '@') break;
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return false;
    }
    return true;
}
