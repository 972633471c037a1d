#pragma once
// The settings that may differ per group of areas. One record outside any
// group (the defaults); every GROUP copies the defaults as they stand at that
// line and fills its copy until ENDGROUP.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/ftn_address.h"

// One candidate of the tear-line, tagline and origin lists.
struct TextSource {
    enum Kind : uint8_t { FileOfLines = 1, Literal = 2 };
    std::string text;
    Kind kind = Literal;
    // Lines of a FileOfLines entry, counted on first use and kept for the run
    // (a cache, so it may be filled in through a const entry).
    mutable int lineCount = -1;
    bool operator==(const TextSource& o) const { return text == o.text && kind == o.kind; }
};

struct UserName {
    std::string name;
    FtnAddress address;  // empty when none was given
    bool operator==(const UserName&) const = default;
};

enum TwitMode : uint8_t { TwitShow = 0, TwitBlank = 1, TwitSkip = 2, TwitIgnore = 3, TwitNone = 4 };

struct TwitEntry {
    // Bit 0 matches the sender, bit 1 the recipient, bit 2 the subject:
    // TWITFROM 1, TWITTO 2, TWITNAME 3, TWITSUBJ 4.
    int kind = 0;
    std::string pattern;
    std::string addressPattern;  // "*" unless given; empty for subject rules
    uint8_t mode = TwitNone;     // TwitNone: the area's TWITMODE applies
    bool operator==(const TwitEntry&) const = default;
};

enum AutoNext : uint8_t { AutoNextNo = 0, AutoNextYes = 1, AutoNextScan = 2 };
enum KillNetReply : uint8_t { KillNetReplyNo = 0, KillNetReplyYes = 1, KillNetReplyAsk = 2 };

struct AreaSettings {
    bool akaMatchEcho = false;
    bool akaMatchLocal = false;
    bool akaMatchNet = true;
    bool replyDirect = false;
    bool copyDirect = false;
    bool addOrigId = false;
    uint8_t autoNext = AutoNextScan;
    bool closePmScan = false;
    bool kludgeChrs = true;
    std::string xlatExport = "IBMPC";
    std::string freqTo = "NETMAIL";
    std::string replyTo;  // empty: none
    std::string copyTo;   // empty: none
    int32_t attributes = -1;
    int32_t dispIndent = 1;
    int32_t dispMargin = 80;  // the screen width until configured
    // DISPMARGIN 0 or below (the default: 0) counts back from the screen's
    // width; kept as given so that the reader's width follows a resized
    // screen (dispMargin holds it for the size at start). Unset for a width
    // given in columns.
    std::optional<int32_t> dispMarginFromWidth = 0;
    bool dispHardCr = false;
    bool dispPageBar = false;
    bool dispAutoNext = false;
    bool editHardCr = false;
    bool editReplyRe = false;
    bool editFullScreen = false;
    bool editPageBar = true;
    uint8_t killNetReply = KillNetReplyNo;
    bool msgListFast = true;
    bool msgListHeader = false;
    bool msgListWideSubj = false;
    bool msgListWrap = false;
    bool msgListPageBar = true;
    bool msgListReplyTree = false;
    bool useFlags = true;
    int32_t editQuoteMargin = 78;
    std::string importBegin = "=== Begin of @file ===\n";
    std::string importEnd = "=== End of @file ===\n";
    std::string importFile;
    std::string exportFile;
    std::string templateFile = "lectrn.tpl";  // TEMPLATE
    std::string outputFile = "lectrn.out";
    std::vector<TextSource> tearlines;
    std::vector<TextSource> taglines;
    std::vector<TextSource> origins;
    std::optional<UserName> groupUser;
    uint8_t twitMode = TwitNone;
    std::vector<TwitEntry> twits;
    bool viewHidden = false;
    bool viewKludge = false;
    bool viewQuote = true;
    int32_t quoteMargin = 78;
    std::string quoteString = "FML> ";
    std::string whoTo = "All";
    std::optional<std::string> rfcAddress;
    std::optional<std::string> rfcOrganization;
    bool rfcMsgId = false;
    bool rfcBody = false;

    // The record a GROUP starts with: everything as in this one, except that
    // the tear-line, tagline, origin and twit lists start empty.
    AreaSettings copyForGroup() const {
        AreaSettings copy = *this;
        copy.tearlines.clear();
        copy.taglines.clear();
        copy.origins.clear();
        copy.twits.clear();
        return copy;
    }
};
