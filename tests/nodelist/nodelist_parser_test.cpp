// Raw nodelist lines in the three layouts, as sequences: each line with the
// address it stores (or nothing) and, where it matters, the current address.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nodelist/compiled_files.h"
#include "nodelist/nodelist_compiler.h"
#include "nodelist/nodelist_parser.h"

namespace {

// One step of a sequence. The fields are plain literals so that a table row can leave out the
// offset, and a missing stored address means that the parser must report nothing for the line.
struct Line {
    const char* text;
    const char* stored;  // "zone:net/node.point", or nullptr when the line stores nothing
    // Zero means that the offset is not compared. Otherwise it counts the bytes before the system
    // name: in ",1,First_Node" that name starts at 3.
    size_t systemOffset = 0;
};

// Lines that one parser reads in the given order. The expected address of a line often depends on
// the lines above it, so rows can't be moved or removed on their own.
struct Sequence {
    const char* name;
    int layout;
    // The zone in force before a Zone line has been read. With 0 there is none, and the standard
    // layout stores nothing until a Zone line comes.
    uint16_t defaultZone;
    std::vector<Line> lines;
};

// Lets a failure show the name of the sequence instead of the raw bytes of the struct; it must
// stay in the namespace of Sequence for gtest to find it.
void PrintTo(const Sequence& s, std::ostream* os) { *os << s.name; }

class ParserSequence : public ::testing::TestWithParam<Sequence> {};

TEST_P(ParserSequence, StoresTheExpectedAddresses) {
    const Sequence& seq = GetParam();
    // One parser serves the whole sequence, because its current zone, net, node or boss is what
    // the later lines rely on.
    NodelistParser parser(seq.layout, seq.defaultZone);
    for (const Line& line : seq.lines) {
        // A new node for each line, so that fields left from the line before can't satisfy a
        // comparison.
        ParsedNode node;
        bool stored = parser.parseLine(line.text, node);
        // A line that stores nothing may still change the parser's state, as "Boss,2:5020/52"
        // does, so the loop goes on to the lines that show the effect.
        if (!line.stored) {
            EXPECT_FALSE(stored) << line.text;
            continue;
        }
        // Fatal, since there would be no node to compare below.
        ASSERT_TRUE(stored) << line.text;
        // The point is part of the text even when it is 0, so the tables write "2:5020/1.0" for a
        // plain node.
        EXPECT_EQ(filterAddress(node.zone, node.net, node.node, node.point), line.stored) << line.text;
        if (line.systemOffset) {
            EXPECT_EQ(node.systemOffset, line.systemOffset) << line.text;
        }
    }
}

// The sequences follow the current address from line to line. After "Host,5020" a line ",1" is
// 2:5020/1.0, and "Point,7" after "Pvt,101" is 2:5020/101.7. In FieldsMissing "Host,5020" is too
// short to be stored and yet sets the net, so ",3" gives 2:5020/3.0; storing needs the fields up
// to the sysop. In Points24 a Host line and in Boss a Boss line names the boss and stores nothing
// itself; the numbers below it are points. An unreadable boss address stops storing until a good
// one follows.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ParserSequence,
    ::testing::Values(
        Sequence{"ZoneHostNode", kLayoutStandard, 0,
                 {{"Zone,2,Europe,Mortsel,Ward_Dossche,32-3-4480880,9600,CM", "2:2/0.0", 7},
                  {"Host,5020,Moscow,Moscow,Host_Sysop,7-095-1,9600,CM", "2:5020/0.0", 10},
                  {",1,First_Node,Moscow,John_Q_Public,7-095-2,9600,CM", "2:5020/1.0", 3},
                  {"Hub,100,Hub_Sys,Moscow,Hub_Sysop,7-095-3,9600", "2:5020/100.0"},
                  {"Pvt,101,Private,Moscow,Someone,-Unpublished-,300", "2:5020/101.0"},
                  {"Point,7,Point_Sys,Moscow,Pointer,-Unpublished-,300", "2:5020/101.7"},
                  {"Region,50,Russia,Moscow,RC,7-095-4,9600", "2:50/0.0"},
                  {"down,5,Gone,Moscow,Gone_Sysop,0,300", "2:50/5.0"},
                  {"ZONE,1,North_America,Surrey,Bob,1-604,9600", "1:1/0.0"}}},
        Sequence{"CommentsBlanksAndLeadingWhiteSpace", kLayoutStandard, 2,
                 {{";S a comment line", nullptr},
                  {"", nullptr},
                  {"   \t  ", nullptr},
                  {"  ;A an indented comment", nullptr},
                  {"Host,5020,Moscow,Moscow,Host_Sysop,1,9600", "2:5020/0.0"},
                  // The stored offset is that of the system-name field in the line as read.
                  {"  ,3,Indented,Moscow,Sysop,1,9600", "2:5020/3.0", 5},
                  {",4,,,Empty_Fields_Skipped,Moscow,Sysop", "2:5020/4.0", 5}}},
        Sequence{"WithoutZoneArgumentNothingBeforeTheFirstZoneLine", kLayoutStandard, 0,
                 {{"Host,5020,Moscow,Moscow,Host_Sysop,1,9600", nullptr},
                  {",1,Node,Moscow,Sysop,1,9600", nullptr},
                  {"Zone,2,Europe,Mortsel,ZC,32,9600", "2:2/0.0"},
                  {",1,Node,Mortsel,Sysop,1,9600", "2:2/1.0"}}},
        Sequence{"FieldsMissing", kLayoutStandard, 2,
                 {{"Host,5020", nullptr},
                  {",1,System_Only", nullptr},
                  {",2,System,Location", nullptr},
                  {",3,System,Location,Sysop", "2:5020/3.0"},
                  {"Zone", nullptr},
                  {",4,System,Location,Sysop", nullptr},  // the zone is unknown now
                  {"Zone,3,Oceania,Sydney,ZC,61,9600", "3:3/0.0"},
                  {"\x1a", nullptr}}},
        // A number over 65535 would file nodes under a wrong address: such a line is
        // passed over, and after a Host line that could not be read nothing is stored
        // until the next good Host, Region or Zone line.
        Sequence{"NumbersOver65535", kLayoutStandard, 2,
                 {{"Host,5020,Moscow,Moscow,Host_Sysop,1,9600", "2:5020/0.0"},
                  {",65535,Top,Moscow,Sysop,1,9600", "2:5020/65535.0"},
                  {",65536,Too_Big,Moscow,Sysop,1,9600", nullptr},
                  {",abc,Not_A_Number,Moscow,Sysop,1,9600", nullptr},
                  {",5,Fine_Again,Moscow,Sysop,1,9600", "2:5020/5.0"},
                  {"Host,70000,Bad_Net,Moscow,Host_Sysop,1,9600", nullptr},
                  {",6,Orphan,Moscow,Sysop,1,9600", nullptr},
                  {"Hub,7,Orphan_Hub,Moscow,Sysop,1,9600", nullptr},
                  {"Host,5030,Good_Net,Moscow,Host_Sysop,1,9600", "2:5030/0.0"},
                  {",6,Back,Moscow,Sysop,1,9600", "2:5030/6.0"},
                  {"Pvt,99999,Bad_Node,Moscow,Sysop,1,9600", nullptr},
                  {"Point,1,Orphan_Point,Moscow,Sysop,1,9600", nullptr},
                  {",8,Node,Moscow,Sysop,1,9600", "2:5030/8.0"},
                  {"Point,1,Point,Moscow,Sysop,1,9600", "2:5030/8.1"},
                  {"Zone,0,No_Zone,Nowhere,ZC,0,300", nullptr},
                  {",9,Node,Nowhere,Sysop,1,9600", nullptr}}},
        Sequence{"Points24", kLayoutPoints24, 2,
                 {{"Region,24,Points,Germany,RC,49,9600", nullptr},
                  {",1,Before_Any_Host,Berlin,Pointer,49,9600", "2:0/0.1"},
                  {"Host,Bossname,2:2448/400,Berlin,Boss_Sysop,49,9600", nullptr},
                  {",1,Point_One,Berlin,Pointer_One,49,9600", "2:2448/400.1", 3},
                  {",2,Point_Two,Berlin,Pointer_Two,49,9600", "2:2448/400.2"},
                  {"Host,Short,240/5000,Hamburg,Boss,49,9600", nullptr},
                  {",3,Point,Hamburg,Pointer,49,9600", "2:240/5000.3"},
                  {"Host,Broken,not-an-address,Hamburg,Boss,49,9600", nullptr},
                  {",4,Orphan,Hamburg,Pointer,49,9600", nullptr},
                  {"Host,Big,2:70000/1,Hamburg,Boss,49,9600", nullptr},
                  {",5,Orphan,Hamburg,Pointer,49,9600", nullptr}}},
        Sequence{"Boss", kLayoutBoss, 0,
                 {{",1,Before_Boss,Moscow,Pointer,7,9600", nullptr},
                  {"Boss,2:5020/52", nullptr},
                  {",1,Point_One,Moscow,Pointer_One,7,9600", "2:5020/52.1"},
                  {",17,Point_Two,Moscow,Pointer_Two,7,9600", "2:5020/52.17"},
                  {"Boss,2:5030/1@fidonet", nullptr},
                  {",2,Point,Moscow,Pointer,7,9600", "2:5030/1.2"},
                  {"Boss", nullptr},
                  {",3,Orphan,Moscow,Pointer,7,9600", nullptr}}}),
    [](const ::testing::TestParamInfo<Sequence>& info) { return std::string(info.param.name); });

// The parser keeps the underscores of the name; turning them into blanks is left to the code that
// uses it.
TEST(NodelistParser, SysopFieldIsHandedOverAsWritten) {
    // The zone argument of 2 lets the Host line be stored without a Zone line before it.
    NodelistParser parser(kLayoutStandard, 2);
    ParsedNode node;
    ASSERT_TRUE(parser.parseLine("Host,5020,Net,Moscow,Host_Sysop,1,9600", node));
    EXPECT_EQ(node.sysopName, "Host_Sysop");
    // The same node is filled a second time, so the new name must replace the one from the Host
    // line.
    ASSERT_TRUE(parser.parseLine(",1,First_Node,Moscow,John_Q_Public,7-095-2,9600,CM", node));
    EXPECT_EQ(node.sysopName, "John_Q_Public");
}

}  // namespace
