#pragma once
// Reads raw nodelist lines in the three layouts the compiler knows and keeps
// the current address between them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

enum NodelistLayout { kLayoutStandard = 0, kLayoutPoints24 = 1, kLayoutBoss = 2 };

constexpr size_t kNodelistLineLimit = 254;  // characters of a line the compiler looks at

struct ParsedNode {
    uint16_t zone = 0;
    uint16_t net = 0;
    uint16_t node = 0;
    uint16_t point = 0;
    size_t systemOffset = 0;      // where the system-name field starts in the line
    std::string_view sysopName;   // the field as written (underscores and all), inside the line
};

class NodelistParser {
public:
    NodelistParser(int layout, uint16_t defaultZone);

    // One line without its line end. True when it describes a node to store: the
    // location and sysop fields are there, the zone is not 0 and the current
    // address is known. Lines that do not fit the layout are passed over.
    bool parseLine(std::string_view line, ParsedNode& node);

    uint16_t zone() const { return zone_; }
    uint16_t net() const { return net_; }
    uint16_t nodeNumber() const { return node_; }
    uint16_t point() const { return point_; }

private:
    // How much of the current address is unknown because a line that should have
    // set it could not be read: 0 nothing, 1 the zone, 2 the net, 3 the node.
    // Nothing is stored until a good line of that level (or a higher one) comes.
    void lose(int level);
    void regain(int level);
    bool takeBossAddress(std::string_view text);

    int layout_;
    uint16_t defaultZone_;
    uint16_t zone_;
    uint16_t net_ = 0;
    uint16_t node_ = 0;
    uint16_t point_ = 0;
    int unknownFrom_ = 0;
};
