// Tokens of one template line: "@@", "@just" fields, name words and the
// recipient of gated mail.

#include <gtest/gtest.h>

#include "messages/compose/template_tokens.h"
#include "template_test_support.h"

using namespace template_test;

namespace {

// Checks expandTemplateLine on single lines, without a template file. A TokenCase pairs a line
// with its expected text, expanded against filledVars. Further tests look at the marks a line can
// set for the quote, the message and the cursor, and at the recipient tokens, which follow either
// the reply address or the plain recipient name.
struct TokenCase {
    std::string line;
    std::string expected;
};

TEST(TemplateTokens, ExpandsValuesJustFieldsAndLiterals) {
    TemplateVars vars = filledVars();
    // At eight letters, a field of width 10 needs exactly two fill characters.
    vars.answeredFrom = "Michaela";  // eight letters
    // "@@" gives one "@", and scanning goes on behind it, so "@@@cname" ends in a name. Field
    // widths stop at 255: the 13 letters of "Michael Meier" get 242 fill characters although 300
    // is asked for. A fill of ')' is not taken for the closing parenthesis. After one malformed
    // field, later ones on the line stay as text too, though the tokens inside them are still
    // replaced.
    const TokenCase cases[] = {
        {"@@cname", "@cname"},
        {"@@@cname", "@Michael Meier"},
        {"@CNAME @CFname", "Michael Meier Michael"},
        {"@just(@oname,right,10,'.')", "..Michaela"},
        {"[@just(oname left 10 '-')]", "[Michaela--]"},
        {"[@JUST(@cname, RIGHT, 4, ' ')]", "[Mich]"},           // too long: cut to the width
        {"[@just(@cname,left,300,'x')]", "[Michael Meier" + std::string(242, 'x') + "]"},
        {"@just(@nosuch,right,4,'.') @cfname", "@just(@nosuch,right,4,'.') Michael"},
        {"@just @oname", "@just Michaela"},                     // no parentheses
        {"@just(@oname,right,10", "@just(Michaela,right,10"},   // no closing parenthesis
        {"@just(@oname,right,10) @just(@oname,right,10,'.')",  // a part missing ends the fields
         "@just(Michaela,right,10) @just(Michaela,right,10,'.')"},
        {"@@just(@oname,right,10,'.')", "@just(Michaela,right,10,'.')"},
        {"@just(@dname,left,5,')') @dfname", "All)) All"},
        {"@dlname/@dfname/@clname", "All/All/Meier"},          // a one-word name is its own last word
        {"@subject", "Re: about @cname"},                        // values are not scanned again
        {"@caddr @taddr", "2:5020/1.3 2:240/5@fidonet"},
        {"user@example.com @", "user@example.com @"},
        {"@version@os2slash @pid", "1.50.beta6/2 LEC2 1.50.b6"},
    };
    for (const TokenCase& c : cases) {
        SCOPED_TRACE(c.line);
        ExpandedLine out = expandTemplateLine(c.line, vars);
        EXPECT_EQ(out.text, c.expected);
        // None of these lines holds @position, so a mark here would be a false one.
        EXPECT_FALSE(out.cursor);
    }
}

TEST(TemplateTokens, MarksTheLinesThatStandForTexts) {
    const TemplateVars vars = filledVars();
    EXPECT_TRUE(expandTemplateLine("text @QUOTE", vars).quote);
    EXPECT_TRUE(expandTemplateLine("@message", vars).message);
    EXPECT_FALSE(expandTemplateLine("@@quote", vars).quote);
    ExpandedLine cursor = expandTemplateLine("Hi @position@cfname", vars);
    EXPECT_TRUE(cursor.cursor);
    // @position leaves nothing behind in the text, and a token directly after it is still
    // recognised.
    EXPECT_EQ(cursor.text, "Hi Michael");
}

TEST(TemplateTokens, RecipientOfGatedMailIsTheNameInTheAddress) {
    const std::pair<const char*, const char*> cases[] = {
        {"joe@example.com (Joe Q Bloggs)", "Joe Q Bloggs|Joe|Bloggs"},
        {"\"Joe Bloggs\" <joe@example.com>", "Joe Bloggs|Joe|Bloggs"},
        {"  Joe   <joe@example.com>", "Joe|Joe|Joe"},
        {"Joe (no end <joe@example.com>", "Joe (no end|Joe|end"},
        {"joe@example.com", "joe@example.com|joe@example.com|joe@example.com"},
        {"<joe@example.com>", "<joe@example.com>|<joe@example.com>|<joe@example.com>"},
        {"Joe <joe@example.com", "Joe <joe@example.com|Joe <joe@example.com|Joe <joe@example.com"},
    };
    TemplateVars vars = filledVars();
    for (const auto& [address, expected] : cases) {
        SCOPED_TRACE(address);
        // vars.toName is filled the whole time, so a reply address that is set goes before it.
        vars.replyAddress = address;
        EXPECT_EQ(expandTemplateLine("@tname|@tfname|@tlname", vars).text, expected);
    }
    // With an empty reply address the tokens return to toName and its words.
    vars.replyAddress.clear();
    EXPECT_EQ(expandTemplateLine("@tname|@tfname|@tlname", vars).text, "Sabine Huber|Sabine|Huber");
}

}  // namespace
