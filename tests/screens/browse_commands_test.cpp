/*
 * Compares two sources of command numbers: the Cmd constants and what commandNumber returns for
 * the same name given as text. A single test walks a table of AREA, LIST and READ names and looks
 * each one up. The table is written by hand, so a new command is covered only once it is added
 * here.
 */
#include <gtest/gtest.h>

#include "screens/browse_commands.h"
#include "screens/key_commands.h"

// The screens switch on these numbers; the bindings deliver the numbers of
// their own table. Both must agree for every command the screens know.
TEST(BrowseCommands, EveryNumberIsTheNumberOfItsNameInTheBindingTable) {
    // The macro C builds both fields from one token, so a name and its constant cannot drift
    // apart: C(AREAjump) becomes {"AREAjump", Cmd::AREAjump}. A constant that is missing from Cmd
    // stops the compilation instead of failing the test.
    const struct {
        const char* name;
        int number;
    } table[] = {
#define C(name) {#name, Cmd::name}
        C(AREAabort), C(AREAaskexit), C(AREAboardnos), C(AREAcatchup), C(AREAdisplayall),
        C(AREAdisplaynewmail), C(AREAdisplaytagged), C(AREAdisplaytaggednewmail), C(AREAdosshell),
        C(AREAfiledelete), C(AREAgotofirst), C(AREAgotolast), C(AREAgotonext), C(AREAgotopgdn),
        C(AREAgotopgup), C(AREAgotoprev), C(AREAjump), C(AREAjumpgroup), C(AREAmacro), C(AREAmsglist),
        C(AREAquitnow), C(AREAreader), C(AREArunexternal), C(AREAscan), C(AREAscanpm), C(AREAtagmenu),
        C(AREAtagsetread), C(AREAtagsetwrite), C(AREAtoggletag), C(AREAusermenu), C(LISTarealist),
        C(LISTaskexit), C(LISTdosshell), C(LISTfiledelete), C(LISTgotobookmark), C(LISTgotofirst),
        C(LISTgotolast), C(LISTgotolastread), C(LISTgotoleft), C(LISTgotonext), C(LISTgotonextunread),
        C(LISTgotopgdn), C(LISTgotopgup), C(LISTgotoprev), C(LISTgotoprevunread), C(LISTgotoright),
        C(LISTmacro), C(LISTquitnow), C(LISTreader), C(LISTreplytree), C(LISTrunexternal), C(LISTtagmenu),
        C(LISTtogglebookmark), C(LISTtogglerealmsgno), C(LISTtoggletag), C(LISTtoggleunread),
        C(LISTtogglewidesubj), C(LISTusermenu), C(READchangeaka), C(READchangeemail), C(READchangeheader),
        C(READchangemsg), C(READchangeorigin), C(READchangetagline), C(READchangetearline),
        C(READchangetemplate), C(READchangeusername), C(READchangexlat), C(READcommentmsg),
        C(READcopymoveforward), C(READdeletemsg), C(READfilerequest), C(READlookupdest), C(READlookuporig),
        C(READmovecommentmsg), C(READmovequotemsg), C(READnewmsg), C(READquotemsg), C(READreplymsg),
        C(READwritemsg), C(READshowdetails), C(READusermenu), C(READtogglerot13), C(READwriterealbody),
#undef C
    };
    // EXPECT lets the loop go on after a mismatch, so one run lists every differing name.
    for (const auto& entry : table) EXPECT_EQ(commandNumber(entry.name), entry.number) << entry.name;
}
