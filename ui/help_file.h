#pragma once
// The help file: topics of text with links to other topics, and an index of
// where each topic lies. The program reads it; the help compiler writes it
// with the same layout code, so reader and writer can never disagree.
//
//   0  "LEHF"   4  index offset   8  topic count   10  index entries
//   12 topics: text length, text, topic number, link count, links of
//      (target, text offset, text length)
//   index: 6 bytes an entry (topic offset, topic number)

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/shared_file.h"

struct HelpLink {
    uint16_t target = 0;
    uint16_t offset = 0;  // of the link's text in the topic text
    uint16_t length = 0;
    int32_t line = 0;     // the line that holds the text, set when loaded
    int32_t column = 0;   // where on that line it starts
};

struct HelpTopic {
    uint16_t number = 0;
    std::string text;  // lines separated by LF
    std::vector<HelpLink> links;
};

// The marker around a command name in help text; the viewer shows the keys
// bound to the command in the space between the two markers.
inline constexpr char kCommandMarker = char(0x80);

class HelpFile {
public:
    // Opens the file and reads header and index; false (and the file counts
    // as damaged) on any read error or a wrong magic.
    bool open(const std::string& path);
    // Reads a topic through the index. False for a number that is not in the
    // index, a short or inconsistent topic (a link outside the text, links
    // that overlap), and for every load once the file has shown an error.
    bool loadTopic(uint16_t number, HelpTopic& topic);
    int errors() const { return errors_; }

private:
    struct IndexEntry {
        uint32_t offset = 0;
        uint16_t number = 0;
    };
    bool fail();

    FilePtr file_;
    long size_ = 0;
    int errors_ = 0;
    std::vector<IndexEntry> index_;
};

// The bytes of a help file holding the topics in their order.
std::vector<uint8_t> encodeHelpFile(const std::vector<HelpTopic>& topics);

// A line of help text as it is shown: every command name between two markers
// replaced by keysOf(name) (blanks around the name ignored), padded or cut to
// the space from the first marker up to the second; the second marker
// becomes a blank, so the line keeps its length.
template <typename KeysOf>
std::string expandCommandNames(const std::string& line, KeysOf&& keysOf);

#include "ui/help_file_expand.h"
