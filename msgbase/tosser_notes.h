#pragma once
// Telling the tosser what was written: exit-code bits, scan semaphores and the
// per-format side files (echomail.bbs, echomail.jam, the echotoss file ...).

#include <cstdint>
#include <string>
#include <vector>

#include "msgbase/msg_base.h"

struct TosserNoteConfig {
    std::vector<std::string> netScanSemaphores;   // SEMAPHORE NETSCAN
    std::vector<std::string> echoScanSemaphores;  // SEMAPHORE ECHOSCAN
    std::vector<std::string> busyFlags;           // SEMAPHORE BUSY
    std::string hudsonSysPath;                    // HUDSONSYSPATH
    std::string hudsonPath;                       // HUDSONPATH
    std::string jamPath;                          // JAMPATH (default: the Hudson directory)
    std::string echoTossFile = "echotoss.log";    // SQUISHECHOTOSS
};

// The exit-code bit of an area kind: echomail 2, local 4, e-mail 8, news 16,
// netmail and anything else 1.
uint32_t kindBit(int kind);

// After a message was saved in base's area (its number / Hudson record in the
// header): adds the kind's bit to kindsWritten, creates the semaphores and
// appends to the side file of the format. False when a side file could not be
// written.
bool noteForTosser(const MsgBase& base, const TosserNoteConfig& config, uint32_t& kindsWritten);

// The first busy flag (SEMAPHORE BUSY) that exists, "" when none does: a
// tosser that is running writes into its bases as it pleases (crashmail
// creates its *.msg files over names it listed before they were taken), so
// bulk writes wait while it runs.
std::string runningTosserFlag(const TosserNoteConfig& config);

// Appends one record to a side file in a single write while holding a lock on
// the file, so two programs noting mail at once never interleave half records.
bool appendLocked(const std::string& file, const std::string& record);
// Adds tag as a line of the echotoss file unless a line equals it without case.
bool addEchoTossTag(const std::string& file, const std::string& tag);
