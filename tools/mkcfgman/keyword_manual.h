#pragma once
// The manual page lectrn.cfg(5) made from the configuration's own keyword
// table and a description of each keyword, so that the page can never leave
// out a keyword the reader knows, nor describe one it does not.

#include <string>

// descriptions: lines "NAMES | arguments | default | meaning" (NAMES one or
// more keywords separated by ", "), "# heading" lines starting a section,
// blank lines ignored. pageTemplate: groff text with one line "@KEYWORDS@"
// where the sections go. On success returns true with the page in page; else
// false with the reason in error.
bool buildKeywordManual(const std::string& pageTemplate, const std::string& descriptions, std::string& page,
                        std::string& error);
