// The built-in key bindings (KEYBDEFAULTS), written in the key file's syntax so
// that they read like a lectkeys.cfg and go through the same key words.
//
// The order matters: the first entry that answers a key wins, so a few of the
// later entries never fire (in L, @Left and @Right give the unread moves, not
// LISTgotoleft/LISTgotoright; in R, ^R gives READtoggleunread and F3
// READfindtext; in E, ^M gives EDITnewline because Enter answers every key with
// character 0D, and @U gives EDITusermenu). They stay in the table all the same;
// a key file line for such a key replaces the first of them.

#include "foundation/text_utils.h"
#include "screens/key_bindings.h"
#include "screens/key_commands.h"

namespace {

struct DefaultGroup {
    char context;
    const char* pairs;  // "key command; key command; ..."
};

const DefaultGroup kDefaults[] = {
    {'A',
     "Enter AREAmsglist; Right AREAreader; @A AREAabort; Esc AREAaskexit; @X AREAaskexit; "
     "@F4 AREAaskexit; ^Q AREAquitnow; @B AREAboardnos; @O AREAdosshell; Home AREAgotofirst; "
     "^PgUp AREAgotofirst; End AREAgotolast; ^PgDn AREAgotolast; Up AREAgotoprev; Down AREAgotonext; "
     "PgUp AREAgotopgup; PgDn AREAgotopgdn; @J AREAjump; ^Left AREAjump; ^Right AREAjump; "
     "@G AREAjumpgroup; @C AREAcatchup; @S AREAscan; @P AREAscanpm; Space AREAtoggletag; "
     "Ins AREAtoggletag; @T AREAtoggletag; @R AREAtagsetread; @W AREAtagsetwrite; @M AREAtagmenu; "
     "@U AREAusermenu"},
    {'L',
     "Esc LISTarealist; @A LISTarealist; Enter LISTreader; # LISTreplytree; @X LISTaskexit; "
     "@F4 LISTaskexit; @O LISTdosshell; #Tab LISTgotobookmark; Back LISTgotobookmark; "
     "^Tab LISTgotolastread; ^PgUp LISTgotofirst; Home LISTgotofirst; ^PgDn LISTgotolast; "
     "End LISTgotolast; Down LISTgotonext; Right LISTgotonext; @Left LISTgotoprevunread; "
     "@Right LISTgotonextunread; Up LISTgotoprev; Left LISTgotoprev; PgUp LISTgotopgup; "
     "PgDn LISTgotopgdn; @Left LISTgotoleft; @Right LISTgotoright; s LISTtagmenu; @S LISTtagmenu; "
     "@U LISTusermenu; ^Q LISTquitnow; @Tab LISTtoggleunread; ^R LISTtoggleunread; "
     "@D LISTtoggleunread; . LISTtoggleunread; ^Enter LISTtogglebookmark; Tab LISTtogglebookmark; "
     "Space LISTtoggletag; ^B LISTtogglewidesubj; @Y LISTtogglerealmsgno; y LISTtogglerealmsgno; "
     "^F4 LISTtogglerealmsgno"},
    {'R',
     "Esc READmsglist; l READmsglist; @L READmsglist; F9 READmsglist; # READreplytree; "
     "@F4 READaskexit; @X READaskexit; x READaskexit; ^A READchangeaka; @C READchangemsg; "
     "c READchangemsg; F2 READchangemsg; ^H READchangeheader; ^I READchangetagline; "
     "^Z READchangetearline; ^T READchangetemplate; ^U READchangeusername; ^O READchangeorigin; "
     "^J READchangexlat; @G READcommentmsg; g READcommentmsg; #F8 READcopymoveforward; "
     "@M READcopymoveforward; m READcopymoveforward; @D READdeletemsg; d READdeletemsg; "
     "Del READdeletemsg; @O READdosshell; o READdosshell; ^F10 READdosshell; ^F READfilerequest; "
     "^S READsearchmanager; @F READsearchmanager; f READsearchmanager; #F6 READfindtext; "
     "@F3 READfindtext; F3 READfindtext; #Tab READgotobookmark; Back READgotobookmark; "
     "^Tab READgotolastread; - READgotodownlink; ^Left READgotodownlink; + READgotouplink; "
     "^Right READgotouplink; @Left READgotoprevunread; @Right READgotonextunread; "
     "@Tab READtoggleunread; ^R READtoggleunread; . READtoggleunread; < READgotofirstmsg; "
     "^Home READgotofirstmsg; > READgotolastmsg; ^End READgotolastmsg; ^G READgotomsgno; "
     "^N READgotonextarea; Right READgotonextmsg; ^P READgotoprevarea; Left READgotoprevmsg; "
     "#F10 READlookuporig; F10 READlookuporig; F11 READlookuporig; F12 READlookupdest; "
     "@U READusermenu; ^M READusermenu; @F9 READtagmenu; @S READtagmenu; s READtagmenu; "
     "@B READmovecommentmsg; b READmovecommentmsg; @N READmovequotemsg; F5 READmovequotemsg; "
     "n READmovequotemsg; Enter READmsgcontinue; End READmsgend; Home READmsghome; "
     "Down READmsglinedown; ^Down READmsglinedown; Up READmsglineup; ^Up READmsglineup; "
     "PgDn READmsgpgdn; PgUp READmsgpgup; @A READarealist; a READarealist; @E READnewmsg; "
     "e READnewmsg; Ins READnewmsg; ^Q READquitnow; @Q READquotemsg; F4 READquotemsg; "
     "q READquotemsg; ^Ins READquotemsg; @R READreplymsg; F3 READreplymsg; r READreplymsg; "
     "^Enter READtogglebookmark; Tab READtogglebookmark; @V READtogglehiddklud; "
     "v READtogglehiddklud; ^F5 READtogglehiddklud; @K READtogglekludge; k READtogglekludge; "
     "^F6 READtogglekludge; @H READtogglehidden; h READtogglehidden; ^F7 READtogglehidden; "
     "@P READtogglepagebar; p READtogglepagebar; ^F8 READtogglepagebar; Space READtoggletag; "
     "^V READtogglequote; u READtogglerot13; ^F3 READtogglerot13; @T READtoggletwits; "
     "t READtoggletwits; ^C READtogglestylecodes; ^X READdecode; #F4 READfidorenumber; "
     "^R READfidorenumber; @W READwritemsg; F7 READwritemsg; w READwritemsg"},
    {'E',
     "Home EDITgo_bol; End EDITgo_eol; Right EDITgo_right; Down EDITgo_down; ^Left EDITgo_wordleft; "
     "^Right EDITgo_wordright; Up EDITgo_up; Left EDITgo_left; ^PgUp EDITgo_bof; ^Home EDITgo_bof; "
     "^PgDn EDITgo_eof; ^End EDITgo_eof; PgUp EDITgo_pgup; PgDn EDITgo_pgdn; Del EDITdelchar; "
     "Tab EDITtab; Back EDITbackspace; Ins EDITtoggleins; ^Y EDITdeleteline; @Y EDITdeleteline; "
     "^Del EDITtruncline; F6 EDITtruncline; ^U EDITundelete; Enter EDITnewline; @A EDITmark; "
     "@C EDITcut; @D EDITdelete; @P EDITpaste; @I EDITimport; @R EDITimport; F3 EDITimport; "
     "@W EDITexport; @U EDITusermenu; ^M EDITusermenu; @3 EDITtogglecase; @2 EDITtolower; "
     "@1 EDITtoupper; @U EDITtogglerot13; ^F3 EDITtogglerot13; @B EDITblockquote; @Z EDITzapquote; "
     "Esc EDITabort; F2 EDITsavemsg; @S EDITsavemsg; ^Z EDITsavemsg; @O EDITdosshell"},
};

KeyBinding singleStep(char context, std::string_view keyWord, int command) {
    KeyBinding binding;
    int kind = 0;
    binding.key = keyFromText(keyWord, kind);
    binding.keyKind = uint8_t(kind);
    binding.context = context;
    binding.steps.push_back(BindingStep{command, {}});
    return binding;
}

}  // namespace

void KeyBindings::loadDefaultBindings() {
    for (const DefaultGroup& group : kDefaults) {
        std::string_view rest = group.pairs;
        while (!rest.empty()) {
            size_t end = rest.find(';');
            std::string_view pair = rest.substr(0, end);
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
            pair = trimRightView(skipBlanks(pair));
            size_t blank = pair.find(' ');
            if (blank == std::string_view::npos) continue;
            // Appended even for a key bound twice (see above).
            table_.push_back(singleStep(group.context, pair.substr(0, blank), commandNumber(pair.substr(blank + 1))));
        }
    }
    // A digit in the reader opens the message-number prompt with the digit typed.
    for (char digit = '1'; digit <= '9'; ++digit) {
        KeyBinding binding = singleStep('R', std::string_view(&digit, 1), READgotomsgno);
        binding.steps.push_back(BindingStep{READmacro, {std::string(1, digit)}});
        table_.push_back(std::move(binding));
    }
}
