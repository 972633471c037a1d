#pragma once
// FidoNet addresses: zone:net/node.point@domain, parsed against a reference address.

#include <cstdint>
#include <string>
#include <string_view>

constexpr size_t kDomainLimit = 59;        // characters of a domain
constexpr size_t kAddressTextLimit = 99;   // characters of any printed or parsed address text

struct FtnAddress {
    int16_t zone = 0;
    int16_t net = 0;
    int16_t node = 0;
    int16_t point = 0;
    std::string domain;  // without '@', at most kDomainLimit characters

    bool operator==(const FtnAddress&) const = default;
};

// Fills zone, net, node and point from text, taking what is missing from the
// reference (never its point). The domain of the result is the reference's.
FtnAddress parseAddress(std::string_view text, const FtnAddress& reference);
// Clears the record, skips leading non-digits, takes "@domain", then parseAddress.
FtnAddress parseFullAddress(std::string_view text, const FtnAddress& reference);

std::string formatAddress(const FtnAddress& a);        // 2:5020/1.3
std::string formatAddressDomain(const FtnAddress& a);  // 2:5020/1.3@fidonet
std::string formatAddress3D(const FtnAddress& a);      // 2:5020/1

// Equal zone, net, node and point, both zones non-zero.
bool sameAddress(const FtnAddress* a, const FtnAddress* b);
bool sameAddress(const FtnAddress& a, const FtnAddress& b);
// sameAddress and byte-equal domains.
bool sameAddressDomain(const FtnAddress& a, const FtnAddress& b);

// A typed full address: digit first, colon and slash, zone and net non-zero.
bool isFullAddress(std::string_view text);
// No letter before the first '@' (a FidoNet address with a domain, not e-mail).
bool hasNoLetterBeforeAt(std::string_view text);
