#pragma once
// The numbers of the editor's commands (EDIT), as the key bindings deliver
// them in command events of the editor context. They are fixed: their order
// is that of the command table of the bindings, and a test checks each one
// against that table by name.

#include <cstdint>

namespace Cmd {

enum : int32_t {
    EDITabort = 136,
    EDITbackspace = 137,
    EDITblockquote = 138,
    EDITcut = 139,
    EDITdelchar = 140,
    EDITdelete = 141,
    EDITdeleteline = 142,
    EDITdosshell = 143,
    EDITexitmsg = 144,
    EDITexport = 145,
    EDITfiledelete = 146,
    EDITgo_bof = 147,
    EDITgo_bol = 148,
    EDITgo_down = 149,
    EDITgo_eof = 150,
    EDITgo_eol = 151,
    EDITgo_left = 152,
    EDITgo_pgdn = 153,
    EDITgo_pgup = 154,
    EDITgo_right = 155,
    EDITgo_up = 156,
    EDITgo_wordleft = 157,
    EDITgo_wordright = 158,
    EDITimport = 159,
    EDITmacro = 160,
    EDITmark = 161,
    EDITnewline = 162,
    EDITpaste = 163,
    EDITreadbody = 164,
    EDITreadrealbody = 165,
    EDITrunexternal = 166,
    EDITsavemsg = 167,
    EDITtab = 168,
    EDITtogglecase = 169,
    EDITtoggleins = 170,
    EDITtogglerot13 = 171,
    EDITtolower = 172,
    EDITtoupper = 173,
    EDITtruncline = 174,
    EDITundelete = 175,
    EDITusermenu = 176,
    EDITwritebody = 177,
    EDITwriteheader = 178,
    EDITwriterealbody = 179,
    EDITzapquote = 180,
};

}  // namespace Cmd
