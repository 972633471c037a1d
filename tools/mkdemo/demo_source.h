#pragma once
// The demo's messages as they are written in data/demo/messages/<TAG>.txt:
// one file per area, UTF-8, easy to edit by hand. mkdemo turns each message
// into a real message of the area's base (see demo_writer.h).
//
// File layout:
//   # comment                     (only outside message bodies)
//   @lastread <id>                the user has read up to this message
//   @message <id>                 starts a message; header lines follow
//   From: Name[, address]
//   To: Name[, address]
//   Subject: text
//   Date: YYYY-MM-DD HH:MM[:SS]
//   Attr: PVT LOC ...             attribute words (FLAGS/attribute table words)
//   Charset: LATIN-1 2            CHRS value; the text is stored in that set
//   Reply: <id>                   the message this one answers
//   Read: yes                     the user has read it
//   Msgid: none                   no MSGID line (old software)
//   Kludge: PID: Foo 1.0          one more control line (0x01 added)
//   Rfc: From: a@b                one line of the RFC header block
//   (empty line)
//   body lines up to the next "@message" line or the end of the file

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "msgbase/msg_base.h"

struct DemoMessage {
    std::string id;
    int sourceLine = 0;
    std::string from;
    std::string fromAddress;  // as written; empty when none
    std::string to;
    std::string toAddress;
    std::string subject;
    DateTime written;
    std::string attributes;  // attribute words
    std::string charset;     // CHRS value, empty when none
    std::string parentId;
    bool read = false;
    bool noMsgId = false;
    std::vector<std::string> kludges;   // without the leading 0x01
    std::vector<std::string> rfcLines;  // RFC header block (without the empty line after it)
    std::vector<std::string> body;      // UTF-8 lines without line ends
};

struct DemoAreaSource {
    std::string lastReadId;  // empty: nothing read
    std::vector<DemoMessage> messages;

    // Index of the message with this id, -1 when none.
    int find(std::string_view id) const;
};

// Parses one message file. On error returns nothing and sets error to
// "<name>:<line>: <what>". Checks that ids are unique and that every Reply
// and @lastread names an earlier message.
std::optional<DemoAreaSource> parseDemoSource(std::string_view text, const std::string& name,
                                              std::string& error);

// "YYYY-MM-DD HH:MM[:SS]" into a DateTime (year since 1900, month 0..11).
std::optional<DateTime> parseDemoDate(std::string_view text);
