#pragma once
// Writes the demo messages of one area into its message base through the
// base's own operations, the way a tosser and a reader would have left them:
// control lines by the format's rules, reply links set in each format's own
// way, read marks and the user's last-read pointer.

#include <string>

#include "config/area_def.h"
#include "config/settings.h"
#include "msgbase/msg_base.h"
#include "tools/mkdemo/demo_source.h"

// The header of one demo message as the area's base is to store it (names,
// subject and text in the message's character set; control lines, RFC lines
// and text in the format's places). msgIds holds the MSGID values of the
// messages before it (for the REPLY line). False with error when the message
// cannot be written (unknown character set, text that is not UTF-8).
bool buildDemoHeader(const AreaDef& area, const Settings& settings, int codePage, const DemoMessage& message,
                     const std::string& parentMsgId, const std::string& msgId, MsgHeader& header,
                     std::string& error);

// The MSGID value of a demo message ("<address> <8 hex digits>"), stable from
// one generation to the next; empty for a message without MSGID.
std::string demoMsgId(const AreaDef& area, const Settings& settings, const DemoMessage& message);

// Creates the five files of an empty Hudson base and an empty lastread.bbs in
// the directory (made when missing). False with error when a file cannot be made.
bool createHudsonBase(const std::string& directory, std::string& error);

// Writes every message of source into the area's base, which must be empty,
// then the reply links and the last-read pointer. False with error.
bool writeDemoArea(const AreaDef& area, const Settings& settings, int codePage, const DemoAreaSource& source,
                   std::string& error);
