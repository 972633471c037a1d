// The keywords: a configuration that uses every one of them loads without a
// message and gives the expected settings; then the rules and the errors of
// single keywords.

#include "config/attribute_words.h"
#include "tests/config/config_test_support.h"

namespace {

// Expected masks are built from attribute words, as in the configuration lines, so the tests do
// not depend on the bit values.
uint32_t attrs(const char* words) { return wordsToAttributes(words); }

TEST(Keywords, EveryKeywordLoadsWithoutMessages) {
    // The width of 100 differs from World's default of 80, so the DISPMARGIN result below can only
    // come from the width passed in.
    World w(100);
    w.dir.write("names.lst", "; address book\nsysop, Joe Sysop, 2:5020/1, Hello\n");
    // The second line is 100 characters long and the first ends in blanks, to show how ORIGINFILE
    // cuts and trims the lines it loads.
    w.dir.write("origins.txt", "First origin   \n" + std::string(100, 'o') + "\n");
    w.dir.write("taglines.txt", "A tagline\n");
    w.dir.write("tears.txt", "A tear line\n");
    // The comment and the empty line must not turn into exclusion patterns; the check of
    // exclusions() below expects BAD.* and JUNK alone from this file.
    w.dir.write("excl.lst", "BAD.*\n; comment\n\nJUNK\n");
    w.dir.write("scan.lst", "FIDO.*\n");
    w.dir.write("extra.cfg", "AREADEF EXTRA \"Extra area\" X Local JAM /msg/extra 2:5020/1\n");
    const std::string d = w.dir.path();
    // The order of lines matters. Exclusions stand before the areas they filter, and the defaults
    // that the group is to inherit, such as WHOTO and AKAMATCHECHO, stand before GROUP. Between
    // GROUP and ENDGROUP the area settings go to the group, so the global ORIGIN has to come after
    // ENDGROUP.
    std::string cfg =
        "ADDRESS 2:5020/1.0@fidonet\n"
        "AKA 2:5020/1.7\n"
        "AKAMATCH 1:* 1:1/1\n"
        "AKAMATCHECHO yes\nAKAMATCHLOCAL Y\nAKAMATCHNET no\n"
        "USERNAME \"Joe Average\", 2:5020/1.7 rest\n"
        "ADDRESSMACRO boss, The Boss, 2:5020/2, Subject line, PVT CRA\n"
        "USENETMACRO news, user@example.org, Hi, Gate, 2:5020/3, LOC\n"
        "NAMESFILE " + d + "/names.lst\n"
        "UUCPGATE UUCP 2:5020/9\n"
        "RFCADDRESS joe@example.org\n"
        "RFCORGANIZATION Example Org\n"
        "RFCMSGID yes\nRFCBODY yes\n"
        "ROBOTNAME \"Robot\"\n"
        "WHOTO Everybody\n"
        "AREAEXCL @" + d + "/excl.lst\n"
        "AREAEXCL \"TRASH\"\n"
        "ATTRIBSECHO LOC HLD\nATTRIBSLOCAL LOC\nATTRIBSNET PVT LOC KFS\nATTRIBSFRQ PVT LOC FRQ\n"
        "HUDSONPATH /msg/hudson\nHUDSONSYSPATH /msg/sys\nHUDSONUSERNO 3\nHUDSONSIZEWARN 1234\n"
        "JAMPATH /msg/jam/\nFIDOLASTREAD lastread.dat\nFIDOUSERNO 4\nSQUISHUSERNO 5\n"
        "SQUISHECHOTOSS /msg/toss.log\n"
        "MAPPATH C:\\MAIL /var/mail\n"
        "SEMAPHORE IDLETIME 30\nSEMAPHORE SCAN ALL /tmp/scan.sem\nSEMAPHORE PMSCAN " + d +
        "/scan.lst /tmp/pm.sem\nSEMAPHORE NETSCAN /tmp/net.sem\nSEMAPHORE ECHOSCAN /tmp/echo.sem\n"
        "SEMAPHORE EXITNOW /tmp/exit.sem\nSEMAPHORE busy /tmp/crashmail.prefs.busy\n"
        "AREADEF NETMAIL \"Net mail\" N Net Fido /msg/net/ . (PVT)\n"
        "AREADEF BAD.ONE Bad A Echo Fido /msg/bad .\n"
        "AREADEF FIDO.ONE \"Fido one\" A Echo Squish /msg/one 2:5020/1 () \"Our origin\"\n"
        "AREADEF HUDSON.A \"Hudson\" #3 Echo Hudson 12 .\n"
        "AREADEF MAILBOX Mail M EMail JAM /msg/mail . (PVT)\n"
        "AREADESC FIDO.ONE \"Fido number one\"\n"
        "AREASEP A \"Echo areas\"\n"
        "AREAFILE RORIVE " + d + "/extra.cfg\n"
        "AREAGROUPORDER N#3A\n"
        "GROUP Echoes:\n"
        "MEMBER FIDO.* #3\n"
        "ATTRIBUTES PVT\n"
        "VIEWKLUDGE yes\n"
        "USERNAME Group User, 2:5020/1.9\n"
        "RFCADDRESS group@example.org\n"
        "ORIGIN \"Group origin\"\n"
        "ENDGROUP\n"
        "AREALISTSORT 2\nAREALISTFORMAT TA D\nAREADISPLAY TaggedNewMail\nAREALISTPAGEBAR yes\n"
        "AREALISTWRAP no\nAREAKEEPLAST no\n"
        "AREASCAN FIDO.*\nAREASCANINCL @" + d + "/scan.lst\nAREASCANEXCL BAD.*\n"
        "AREAPMSCAN *\nAREAPMSCANINCL NET*\nAREAPMSCANEXCL JUNK\n"
        "AREACLOSEPMSCAN yes\nAREAAUTONEXT yes\n"
        "MSGLISTFAST no\nMSGLISTHEADER yes\nMSGLISTPAGEBAR no\nMSGLISTREPLYTREE yes\nMSGLISTWIDESUBJ yes\n"
        "MSGLISTWRAP yes\nNEWUNREAD no\n"
        "DISPAUTONEXT yes\nDISPHARDCR yes\nDISPPAGEBAR yes\nDISPINDENT 3\nDISPMARGIN -5\n"
        "VIEWHIDDEN yes\nVIEWQUOTE no\n"
        "KLUDGE \"PATH:\"\nKLUDGECHRS no\n"
        "STYLECODEDISP show\nSTYLECODES _*\nSTYLEINVALID ()\n"
        "TWITFROM Spammer\nTWITTO Troll, 2:*, SKIP\nTWITNAME Noisy, BLANK\nTWITSUBJ \"*flame*\" IGNORE\n"
        "TWITMODE SHOW\n"
        "EDITINTERNAL no\nEDITMENU no\nEDITSAVEMENU no\nEDITOR vim -c start\nEDITFILENAME /tmp/msg.txt\n"
        "EDITFULLSCREEN yes\nEDITHARDCR yes\nEDITPAGEBAR no\nEDITREPLYRE yes\nEDITQUOTEMARGIN 60\n"
        "EDITCOMPLETION fn FidoNet\n"
        "IMPORTBEGIN \"--- begin @file ---\"\nIMPORTEND \"--- end ---\"\nIMPORTFILE /tmp/in.txt\n"
        "EXPORTFILE /tmp/out.txt\nSEARCHFOR \"needle\"\n"
        "ORIGIN \"Global origin\"\nORIGIN @" + d + "/origins.txt\nTAGLINE Tagline text\n"
        "TEARLINE <" + d + "/tears.txt\n"
        "ORIGINFILE " + d + "/origins.txt\nTAGLINEFILE " + d + "/taglines.txt\nTEARLINEFILE " + d +
        "/tears.txt\n"
        "TEMPLATE my.tpl\nQUOTESTRING \" > \"\nQUOTEMARGIN 70\n"
        "AREAREPLYTO NETMAIL\nAREACOPYTO FIDO.ONE\nAREAFREQTO MAILBOX\n"
        "AREAREPLYDIRECT yes\nAREACOPYDIRECT yes\nAREAADDORIGID yes\n"
        "KILLNETREPLY ask\nCROSSPOSTLIST no\nFRQEXT .7Z, .TGZ bogus\nFRQNOMSGTEXT no\nUSEFLAGS no\n"
        "INVALIDATE ORIGIN \" * Orig:\"\nINVALIDATE TEARLINE \"---- \"\nINVALIDATE SEENBY SEEN_BY\n"
        "TIMEZONEOFFSET -130\nXLATEXPORT LATIN-1\n"
        "OUTPUTFILE /tmp/print.out\nPRINTINIT LPT1 \\x1B@\nPRINTRESET lpt8: reset\nPRINTQUEUE LPT2 laser\nPRINTFORMFEED no\nEXPORTUTF8 yes\n"
        "COLOR READER WINDOW White On Blue\nCOLOR AREA BTYPE Single\nCODEPAGE 866\n"
        "STATUSLINECLOCK no\nSTATUSLINELOGO no\nMOUSE no\n"
        "LNG_MONTHS January February March April May June July August September October November December\n"
        "KEYBDEFAULTS no\nLECTRNKEYS /etc/lectkeys.cfg\nRORIREVAVA /var/lectern/\n"
        "NODELISTLOOKUP VERSION7 /nodelist/ nodex.dat nodex.ndx\n"
        "NODEV7FLAGS B5 Extra\nNODEV7TYPE 4 Point\n"
        "REM nothing happens here\nAPP neither here\n";
    w.read(cfg);
    // This is an ASSERT because the checks below mean little once a line was refused. The message
    // may index reports[0], since it is evaluated only on failure, when the list has an entry.
    ASSERT_TRUE(w.reporter.reports.empty()) << w.reporter.reports[0];

    const Settings& s = w.config.settings;
    const AreaSettings& g = s.defaultSettings;

    // ADDRESS and AKA fill one list in the order of their lines. A domain that was not given stays
    // empty rather than being taken from the first address.
    FtnAddress main{2, 5020, 1, 0, "fidonet"}, point{2, 5020, 1, 7, ""};
    EXPECT_EQ(s.addresses, (std::vector<FtnAddress>{main, point}));
    EXPECT_EQ(s.akaMatches, (std::vector<AkaMatch>{{"1:*", {1, 1, 1, 0, ""}}}));
    EXPECT_TRUE(g.akaMatchEcho);
    EXPECT_TRUE(g.akaMatchLocal);
    EXPECT_FALSE(g.akaMatchNet);
    // The word after the address is dropped. The USERNAME line inside the group does not appear
    // here; it goes to the group's groupUser.
    EXPECT_EQ(s.userNames, (std::vector<UserName>{{"Joe Average", point}}));
    // The entries come from ADDRESSMACRO, USENETMACRO and the names file, in line order. The
    // comment line in names.lst adds none.
    ASSERT_EQ(s.addressBook.size(), 3u);
    EXPECT_EQ(s.addressBook[0].macro, "boss");
    EXPECT_EQ(s.addressBook[0].name, "The Boss");
    EXPECT_EQ(s.addressBook[0].address, (FtnAddress{2, 5020, 2, 0, ""}));
    EXPECT_EQ(s.addressBook[0].subject, "Subject line");
    EXPECT_EQ(s.addressBook[0].attributes, int32_t(attrs("PVT CRA")));
    // USENETMACRO orders its fields differently from ADDRESSMACRO: the second is the e-mail
    // address, and the name comes fourth, before the FTN address.
    EXPECT_TRUE(s.addressBook[1].usenet);
    EXPECT_EQ(s.addressBook[1].email, "user@example.org");
    EXPECT_EQ(s.addressBook[1].name, "Gate");
    EXPECT_EQ(s.addressBook[1].address, (FtnAddress{2, 5020, 3, 0, ""}));
    EXPECT_EQ(s.addressBook[1].attributes, int32_t(attrs("LOC")));
    EXPECT_EQ(s.addressBook[2].name, "Joe Sysop");
    EXPECT_EQ(s.addressBook[2].subject, "Hello");
    // The line in names.lst has no attribute field, and -1 records that. This is why the field is
    // signed and the masks above are cast to int32_t.
    EXPECT_EQ(s.addressBook[2].attributes, -1);
    EXPECT_EQ(s.uucpGateName, "UUCP");
    EXPECT_EQ(s.uucpGateAddress, (FtnAddress{2, 5020, 9, 0, ""}));
    EXPECT_EQ(s.internetAddresses, std::vector<std::string>{"joe@example.org"});
    EXPECT_EQ(g.rfcOrganization, "Example Org");
    EXPECT_TRUE(g.rfcMsgId && g.rfcBody);
    EXPECT_EQ(s.robotNames.back(), "Robot");
    // Nine robot names are built in, as DefaultsBeforeAnyLine checks; the keyword appends to them
    // instead of replacing the list.
    EXPECT_EQ(s.robotNames.size(), 10u);
    EXPECT_EQ(g.whoTo, "Everybody");

    EXPECT_EQ(w.config.areas.exclusions(), (std::vector<std::string>{"BAD.*", "JUNK", "TRASH"}));
    EXPECT_EQ(s.attribsEcho, attrs("LOC HLD"));
    EXPECT_EQ(s.attribsNet, attrs("PVT LOC KFS"));
    EXPECT_EQ(s.attribsFrq, attrs("PVT LOC FRQ"));
    EXPECT_EQ(s.hudsonPath, "/msg/hudson");
    EXPECT_EQ(s.hudsonSysPath, "/msg/sys");
    EXPECT_EQ(s.hudsonUserNo, 3);
    EXPECT_EQ(s.hudsonSizeWarn, 1234);
    // The line says "/msg/jam/"; the closing slash is removed when the path is stored. The same
    // happens below to the Fido area path, RORIREVAVA and the nodelist directory.
    EXPECT_EQ(s.jamPath, "/msg/jam");
    EXPECT_EQ(s.fidoLastRead, "lastread.dat");
    EXPECT_EQ(s.fidoUserNo, 4);
    EXPECT_EQ(s.squishUserNo, 5);
    EXPECT_EQ(s.squishEchoToss, "/msg/toss.log");
    EXPECT_EQ(s.pathMaps, (std::vector<std::pair<std::string, std::string>>{{"C:\\MAIL", "/var/mail"}}));
    EXPECT_EQ(s.idleTime, 30);
    // SCAN and PMSCAN carry an area argument before the semaphore file, while the others have just
    // the file and leave the middle field empty. A list file named for PMSCAN is kept as a name,
    // not read here. IDLETIME sets a number and adds no entry.
    EXPECT_EQ(s.semaphores, (std::vector<Semaphore>{{SemaphoreScan, "ALL", "/tmp/scan.sem"},
                                                     {SemaphorePmScan, d + "/scan.lst", "/tmp/pm.sem"},
                                                     {SemaphoreNetScan, "", "/tmp/net.sem"},
                                                     {SemaphoreEchoScan, "", "/tmp/echo.sem"},
                                                     {SemaphoreExitNow, "", "/tmp/exit.sem"},
                                                     {SemaphoreBusy, "", "/tmp/crashmail.prefs.busy"}}));

    // The areas: BAD.ONE was excluded; the separator and the included one follow.
    const auto& areas = w.config.areas.entries();
    // Five AREADEF lines less the excluded BAD.ONE, plus the separator and the area from
    // extra.cfg, give six. The indexed checks below rely on this order and size, so a wrong size
    // must stop the test.
    ASSERT_EQ(areas.size(), 6u);
    EXPECT_EQ(areas[0].tag, "NETMAIL");
    EXPECT_EQ(areas[0].path, "/msg/net");
    // A "." in the address column stands for the main address, and its domain comes along.
    EXPECT_EQ(areas[0].address, main);
    EXPECT_EQ(areas[0].attributes, int32_t(attrs("PVT LOC KFS")));  // netmail default, not the line's own
    EXPECT_EQ(areas[1].description, "Fido number one");
    EXPECT_EQ(areas[1].originText, "Our origin");
    // The empty brackets on the FIDO.ONE line give no attributes of their own; the area shows the
    // values of ATTRIBSECHO.
    EXPECT_EQ(areas[1].attributes, int32_t(attrs("LOC HLD")));
    EXPECT_EQ(areas[2].format(), FormatHudson);
    EXPECT_EQ(areas[2].board, 12);
    // The Hudson line has the board number 12 where other formats have a path, so the path is
    // taken from HUDSONPATH.
    EXPECT_EQ(areas[2].path, "/msg/hudson");
    EXPECT_EQ(areas[2].group, 3);
    EXPECT_TRUE(areas[2].state & StateNumericGroup);
    EXPECT_EQ(areas[3].attributes, int32_t(attrs("PVT")));  // e-mail keeps its own
    EXPECT_TRUE(areas[4].isSeparator());
    EXPECT_EQ(areas[4].description, "Echo areas");
    EXPECT_EQ(areas[5].tag, "EXTRA");
    // Letter groups are stored by character code and numeric ones as 255 plus the number. "#3"
    // becomes 258, which cannot collide with a letter. In the area itself the group is plain 3,
    // and StateNumericGroup tells it apart.
    EXPECT_EQ(w.config.areas.groupOrder(), (std::vector<int>{'N', 3 + 255, 'A'}));

    // The group copied the defaults as they stood at GROUP and filled its own copy.
    ASSERT_EQ(w.config.groups.stored().size(), 1u);
    const AreaGroup& group = w.config.groups.stored()[0];
    // "Echoes:" ends in a colon and is taken as a label, so the members come from the MEMBER line
    // alone. A numeric area group such as "#3" may be a member.
    EXPECT_EQ(group.members, (std::vector<std::string>{"FIDO.*", "#3"}));
    EXPECT_EQ(group.settings->attributes, int32_t(attrs("PVT")));
    EXPECT_TRUE(group.settings->viewKludge);
    EXPECT_FALSE(g.viewKludge);
    EXPECT_EQ(group.settings->whoTo, "Everybody");
    EXPECT_EQ(group.settings->groupUser, (UserName{"Group User", {2, 5020, 1, 9, ""}}));
    EXPECT_EQ(group.settings->rfcAddress, "group@example.org");
    EXPECT_EQ(group.settings->origins, (std::vector<TextSource>{{"Group origin", TextSource::Literal}}));
    EXPECT_TRUE(group.settings->akaMatchEcho);

    EXPECT_EQ(s.areaListSort, 2);
    EXPECT_EQ(s.areaListFormat, "TA D");
    EXPECT_EQ(s.areaDisplay, 6);
    EXPECT_TRUE(s.areaListPageBar);
    EXPECT_FALSE(s.areaListWrap);
    EXPECT_FALSE(s.areaKeepLast);
    EXPECT_EQ(s.areaScan, std::vector<std::string>{"FIDO.*"});
    // "@" makes the keyword read the file and store its lines, so the pattern from scan.lst
    // appears here and not the file name.
    EXPECT_EQ(s.areaScanIncl, std::vector<std::string>{"FIDO.*"});
    EXPECT_EQ(s.areaScanExcl, std::vector<std::string>{"BAD.*"});
    EXPECT_EQ(s.areaPmScan, std::vector<std::string>{"*"});
    EXPECT_EQ(s.areaPmScanIncl, std::vector<std::string>{"NET*"});
    EXPECT_EQ(s.areaPmScanExcl, std::vector<std::string>{"JUNK"});
    EXPECT_TRUE(g.closePmScan);
    EXPECT_EQ(g.autoNext, AutoNextYes);
    EXPECT_FALSE(g.msgListFast);
    EXPECT_TRUE(g.msgListHeader);
    EXPECT_FALSE(g.msgListPageBar);
    EXPECT_TRUE(g.msgListReplyTree && g.msgListWideSubj && g.msgListWrap);
    EXPECT_FALSE(s.newUnread);

    EXPECT_TRUE(g.dispAutoNext && g.dispHardCr && g.dispPageBar);
    EXPECT_EQ(g.dispIndent, 3);
    EXPECT_EQ(g.dispMargin, 95);  // screen width 100 minus 5
    EXPECT_TRUE(g.viewHidden);
    EXPECT_FALSE(g.viewQuote);
    // SEEN-BY is there from the start, and KLUDGE appends to it without the quotes.
    EXPECT_EQ(s.kludges, (std::vector<std::string>{"SEEN-BY", "PATH:"}));
    EXPECT_FALSE(g.kludgeChrs);
    EXPECT_EQ(s.styleCodeDisp, StyleShow);
    EXPECT_EQ(s.styleCodes, "_*");
    EXPECT_EQ(s.styleInvalid, "()");
    // The first number tells the keywords apart: 1 for TWITFROM, 2 for TWITTO, 3 for TWITNAME and
    // 4 for TWITSUBJ. In "Noisy, BLANK" the second field is recognised as a mode, so the address
    // falls back to "*". Subject rules have no address and leave it empty.
    EXPECT_EQ(g.twits, (std::vector<TwitEntry>{{1, "Spammer", "*", TwitNone},
                                               {2, "Troll", "2:*", TwitSkip},
                                               {3, "Noisy", "*", TwitBlank},
                                               {4, "*flame*", "", TwitIgnore}}));
    // TWITMODE follows the rules in the text, and Spammer still holds TwitNone: setting the mode
    // does not rewrite entries that were already stored.
    EXPECT_EQ(g.twitMode, TwitShow);
    EXPECT_FALSE(s.editInternal || s.editMenu || s.editSaveMenu);
    // The command is split at its first blank, so everything after the program name stays together
    // as one parameter string.
    EXPECT_EQ(s.editorProgram, "vim");
    EXPECT_EQ(s.editorParameters, "-c start");
    EXPECT_EQ(s.editFileName, "/tmp/msg.txt");
    EXPECT_TRUE(g.editFullScreen && g.editHardCr && g.editReplyRe);
    EXPECT_FALSE(g.editPageBar);
    EXPECT_EQ(g.editQuoteMargin, 60);
    EXPECT_EQ(s.completions, (std::vector<std::pair<std::string, std::string>>{{"fn", "FidoNet"}}));
    // The line break is added by the keyword; the text in the configuration has none.
    EXPECT_EQ(g.importBegin, "--- begin @file ---\n");
    EXPECT_EQ(g.importEnd, "--- end ---\n");
    EXPECT_EQ(g.importFile, "/tmp/in.txt");
    EXPECT_EQ(g.exportFile, "/tmp/out.txt");
    EXPECT_EQ(s.searchFor, std::vector<std::string>{"needle"});

    // "ORIGIN @file" keeps a reference to the file, while ORIGINFILE loads its lines as literals
    // at once. The loaded lines lose their trailing blanks and are cut at 79 characters, so 79 of
    // the 100 o's remain. Entries follow the order of the lines.
    EXPECT_EQ(g.origins, (std::vector<TextSource>{{"Global origin", TextSource::Literal},
                                                  {d + "/origins.txt", TextSource::FileOfLines},
                                                  {"First origin", TextSource::Literal},
                                                  {std::string(79, 'o'), TextSource::Literal}}));
    EXPECT_EQ(g.taglines, (std::vector<TextSource>{{"Tagline text", TextSource::Literal},
                                                   {"A tagline", TextSource::Literal}}));
    // "<" marks a file of lines just as "@" does in the ORIGIN line.
    EXPECT_EQ(g.tearlines, (std::vector<TextSource>{{d + "/tears.txt", TextSource::FileOfLines},
                                                    {"A tear line", TextSource::Literal}}));
    EXPECT_EQ(g.templateFile, "my.tpl");
    EXPECT_EQ(g.quoteString, " > ");
    EXPECT_EQ(g.quoteMargin, 70);
    EXPECT_EQ(g.replyTo, "NETMAIL");
    EXPECT_EQ(g.copyTo, "FIDO.ONE");
    EXPECT_EQ(g.freqTo, "MAILBOX");
    EXPECT_TRUE(g.replyDirect && g.copyDirect && g.addOrigId);
    EXPECT_EQ(g.killNetReply, KillNetReplyAsk);
    EXPECT_EQ(s.crossPostList, CrossPostNo);
    // Fourteen built-in extensions plus .7Z and .TGZ make 16. The word "bogus", which has no dot,
    // is left out without a message.
    EXPECT_EQ(s.frqExtensions.size(), 16u);
    EXPECT_EQ(s.frqExtensions.back(), ".TGZ");
    EXPECT_FALSE(s.frqNoMsgText);
    EXPECT_FALSE(g.useFlags);
    // The quotes protect the leading blank here and the trailing one in the tear line text below;
    // unquoted arguments are trimmed.
    EXPECT_EQ(s.invalidateOrigin, " * Orig:");
    EXPECT_EQ(s.invalidateTearline, "---- ");
    EXPECT_EQ(s.invalidateSeenBy, "SEEN_BY");
    EXPECT_EQ(s.timeZoneOffset, -130);
    EXPECT_EQ(g.xlatExport, "LATIN-1");

    EXPECT_EQ(g.outputFile, "/tmp/print.out");
    // LPT1 maps to index 0. The escape is stored as the characters that were typed, a backslash
    // followed by x1B, and is not turned into a control character at this stage.
    EXPECT_EQ(s.printInit[0], "\\x1B@");
    // The port name may be in lower case and end in a colon: "lpt8:" is index 7.
    EXPECT_EQ(s.printReset[7], "reset");
    // Ports without a line stay unset, which is different from holding an empty string.
    EXPECT_FALSE(s.printInit[1].has_value());
    EXPECT_EQ(s.printQueue[1], "laser");
    EXPECT_FALSE(s.printQueue[0].has_value());
    EXPECT_FALSE(s.printFormFeed);
    EXPECT_TRUE(s.exportUtf8);
    // A colour is the foreground plus 16 times the background: White is 15 and Blue is 1, which
    // gives 31.
    EXPECT_EQ(w.colours[93], 15 + 16 * 1);
    EXPECT_EQ(w.colours[SlotAreaFrameStyle], 1);
    EXPECT_EQ(s.codePage, 866);
    EXPECT_FALSE(s.statusLineClock || s.statusLineLogo || s.mouse);
    // Month names are cut to three characters, so "January" is stored as "Jan" and "May" stays
    // whole.
    EXPECT_EQ(s.monthNames[0], "Jan");
    EXPECT_EQ(s.monthNames[4], "May");
    EXPECT_FALSE(s.keybDefaults);
    EXPECT_EQ(s.lectrnKeys, "/etc/lectkeys.cfg");
    EXPECT_EQ(s.rorirevava, "/var/lectern");
    EXPECT_EQ(s.nodelistLookup.kind, LookupVersion7);
    EXPECT_EQ(s.nodelistLookup.directory, "/nodelist");
    EXPECT_EQ(s.nodelistLookup.dataFile, "nodex.dat");
    EXPECT_EQ(s.nodelistLookup.indexFile, "nodex.ndx");
    // B5 names bit 5 and replaces that entry alone; index 0 still has its default.
    EXPECT_EQ(s.nodeV7Flags[5], "Extra");
    EXPECT_EQ(s.nodeV7Flags[0], "Hub");
    // The type number is not the index: type 4 is stored at index 2.
    EXPECT_EQ(s.nodeV7Types[2], "Point");
}

TEST(Keywords, DefaultsBeforeAnyLine) {
    World w(132);
    const Settings& s = w.config.settings;
    EXPECT_EQ(s.defaultSettings.dispMargin, 132);
    EXPECT_EQ(s.kludges, std::vector<std::string>{"SEEN-BY"});
    // The counts in this test are the base for the sums in EveryKeywordLoadsWithoutMessages: 9
    // robot names grow to 10 there and 14 extensions to 16. A change to the built-in lists affects
    // both tests.
    EXPECT_EQ(s.robotNames.size(), 9u);
    EXPECT_TRUE(s.mouse);
    EXPECT_EQ(s.frqExtensions.size(), 14u);
    EXPECT_EQ(s.attribsFrq, attrs("PVT LOC CRA FRQ"));
    // The default name contains the single byte 0x84, which is not valid UTF-8 on its own; these
    // names are eight-bit text.
    EXPECT_EQ(s.monthNames[2], "M\x84r");
    // The default paths are built from the program directory that World passes to Configuration.
    EXPECT_EQ(s.lectrnKeys, "/opt/lectern/lectkeys.cfg");
    EXPECT_EQ(s.rorirevava, "/opt/lectern");
    EXPECT_EQ(s.styleInvalid.size(), 17u);
    EXPECT_EQ(s.nodeV7Flags[4], "CM");
    EXPECT_EQ(s.defaultSettings.twitMode, TwitNone);
    EXPECT_EQ(s.defaultSettings.autoNext, AutoNextScan);
}

// The pointer to member lets one table cover different fields of AreaSettings; the loop applies it
// to the default settings of each new World.
struct NumberCase {
    const char* line;
    int32_t AreaSettings::*field;
    int32_t expected;
};

TEST(Keywords, NumbersAreClampedWhereTheKeywordSaysSo) {
    // The two quote margins have a lower limit of 32 and DISPINDENT one of 1. DISPMARGIN treats
    // zero and negative values as an offset from the screen width: on 80 columns, -5 gives 75 and
    // 0 gives 80, while 60 is taken as it is.
    const NumberCase cases[] = {
        {"EDITQUOTEMARGIN 20", &AreaSettings::editQuoteMargin, 32},
        {"EDITQUOTEMARGIN 40", &AreaSettings::editQuoteMargin, 40},
        {"QUOTEMARGIN -1", &AreaSettings::quoteMargin, 32},
        {"DISPMARGIN -5", &AreaSettings::dispMargin, 75},
        {"DISPMARGIN 0", &AreaSettings::dispMargin, 80},
        {"DISPMARGIN 60", &AreaSettings::dispMargin, 60},
        {"DISPINDENT 0", &AreaSettings::dispIndent, 1},
        {"DISPINDENT -3", &AreaSettings::dispIndent, 1},
    };
    for (const NumberCase& c : cases) {
        World w(80);
        w.read(std::string(c.line) + "\n");
        EXPECT_EQ(w.config.settings.defaultSettings.*c.field, c.expected) << c.line;
        // Correcting a number is silent; a value below the limit is no error.
        EXPECT_TRUE(w.reporter.reports.empty()) << c.line;
    }
    // A width counted from the screen's is kept as given, for a resized screen.
    const std::pair<const char*, std::optional<int32_t>> fromWidth[] = {
        {"DISPMARGIN -5\n", -5}, {"DISPMARGIN 0\n", 0}, {"DISPMARGIN 60\n", std::nullopt}};
    // An empty optional marks a fixed margin. Zero must stay distinct from it, because 0 means the
    // full width of the screen.
    for (const auto& [line, expected] : fromWidth) {
        World w(80);
        w.read(line);
        EXPECT_EQ(w.config.settings.defaultSettings.dispMarginFromWidth, expected) << line;
    }
}

struct ErrorCase {
    const char* line;
    Report expected;  // "F" stands for the file name
};

TEST(Keywords, WrongValuesAndCountsAreReported) {
    // The report number fixes the arguments. 24 is a wrong value, with file, value and line; 25 is
    // a wrong count, with file and line only; 26 is a number out of range and 27 an ENDGROUP with
    // no group open. 23 and 132 concern a file that cannot be read and carry just its name, and
    // 100 carries just the area tag. The value quoted is the word that failed, as typed: "White
    // Blue" reports "Blue", since "On" was due there.
    const ErrorCase cases[] = {
        {"AKAMATCH 2:*", {24, {"F", "2:*", "1"}}},
        {"ADDRESSMACRO onlyone", {25, {"F", "1"}}},
        {"ADDRESSMACRO a, b, c, d, e, f", {25, {"F", "1"}}},
        {"USENETMACRO a", {25, {"F", "1"}}},
        {"UUCPGATE Gate", {25, {"F", "1"}}},
        {"MAPPATH a b c", {25, {"F", "1"}}},
        {"ENDGROUP", {27, {"F", "ENDGROUP", "1"}}},
        {"AREALISTSORT 7", {26, {"F", "7", "1"}}},
        {"AREALISTSORT 0", {26, {"F", "0", "1"}}},
        {"AREADISPLAY SOME", {24, {"F", "SOME", "1"}}},
        {"AREAAUTONEXT maybe", {24, {"F", "maybe", "1"}}},
        {"STYLECODEDISP BLINK", {24, {"F", "BLINK", "1"}}},
        {"TWITMODE LOUD", {24, {"F", "LOUD", "1"}}},
        {"TWITFROM a, b, c, d", {24, {"F", "a, b, c, d", "1"}}},
        {"TWITFROM", {24, {"F", "", "1"}}},
        {"TWITFROM a, *, LOUD", {24, {"F", "LOUD", "1"}}},
        {"TWITSUBJ a b c", {24, {"F", "a b c", "1"}}},
        {"KILLNETREPLY maybe", {24, {"F", "maybe", "1"}}},
        {"CROSSPOSTLIST maybe", {24, {"F", "maybe", "1"}}},
        {"EDITCOMPLETION abc", {25, {"F", "1"}}},
        {"PRINTINIT LPT9 x", {24, {"F", "LPT9", "1"}}},
        {"PRINTINIT PRN x", {24, {"F", "PRN", "1"}}},
        {"PRINTRESET LPT12: x", {24, {"F", "LPT12:", "1"}}},
        {"LNG_MONTHS a b c d e f g h i j k", {25, {"F", "1"}}},
        {"NODELISTLOOKUP", {25, {"F", "1"}}},
        {"NODELISTLOOKUP VERSION7 /dir", {25, {"F", "1"}}},
        {"NODELISTLOOKUP PHONEBOOK x", {24, {"F", "PHONEBOOK", "1"}}},
        {"NODEV7FLAGS 3 Three", {24, {"F", "3", "1"}}},
        {"NODEV7FLAGS B16 Big", {24, {"F", "B16", "1"}}},
        {"NODEV7FLAGS 65536 Big", {24, {"F", "65536", "1"}}},
        {"NODEV7TYPE 4", {25, {"F", "1"}}},
        {"SEMAPHORE SCAN", {25, {"F", "1"}}},
        {"SEMAPHORE SCAN ALL", {25, {"F", "1"}}},
        {"SEMAPHORE NETSCAN a b", {25, {"F", "1"}}},
        {"SEMAPHORE SOMETIMES x", {24, {"F", "SOMETIMES", "1"}}},
        {"COLOR READER", {25, {"F", "1"}}},
        {"CODEPAGE 1252", {24, {"F", "1252", "1"}}},
        {"COLOR KITCHEN WINDOW White On Blue", {24, {"F", "KITCHEN", "1"}}},
        {"COLOR READER DOOR White On Blue", {24, {"F", "DOOR", "1"}}},
        {"COLOR READER WINDOW White Blue", {24, {"F", "Blue", "1"}}},
        {"COLOR READER WINDOW Pink On Blue", {24, {"F", "Pink", "1"}}},
        {"COLOR READER WINDOW White On Sky", {24, {"F", "Sky", "1"}}},
        {"COLOR READER BTYPE Triple", {24, {"F", "Triple", "1"}}},
        {"COLOR STATUS BTYPE Single", {24, {"F", "BTYPE", "1"}}},
        {"AREADEF TAG Desc A Echo", {25, {"F", "1"}}},
        {"AREADEF TAG Desc A Weird Fido /p .", {24, {"F", "Weird", "1"}}},
        {"AREADEF TAG Desc A Echo Paper /p .", {24, {"F", "Paper", "1"}}},
        {"AREADESC TAG", {25, {"F", "1"}}},
        {"AREADESC NOSUCH Description", {100, {"NOSUCH"}}},
        {"AREASEP", {24, {"F", "", "1"}}},
        {"AREAFILE RORIVE", {25, {"F", "1"}}},
        {"AREAFILE NOTOSSER /x", {24, {"F", "NOTOSSER", "1"}}},
        {"AREAEXCL @/nonexistent/list", {23, {"/nonexistent/list"}}},
        {"NAMESFILE /nonexistent/names", {23, {"/nonexistent/names"}}},
        {"ORIGIN @/nonexistent/origins", {132, {"/nonexistent/origins"}}},
    };
    // Each line gets a World of its own, so an open group or an earlier setting cannot change the
    // outcome, and the line number is 1 throughout.
    for (const ErrorCase& c : cases) {
        World w;
        std::string path = w.read(std::string(c.line) + "\n");
        Report expected = c.expected;
        // The path is known only after the read, so the placeholder is replaced in a copy. The
        // match is on the whole argument, which means that no case may use a lone "F" as a real
        // value.
        for (std::string& a : expected.args)
            if (a == "F") a = path;
        // Comparing the complete list also demands that a wrong line gives exactly one message,
        // not a second one for the same mistake.
        EXPECT_EQ(w.reporter.reports, std::vector<Report>{expected}) << c.line;
    }
}

TEST(Keywords, RefusedLinesChangeNothing) {
    World w;
    // Eleven months are one too few, and 3 has two bits set, so it names no single flag. The
    // colour line fails at "Blue", after a valid foreground has already been read.
    w.read("LNG_MONTHS a b c d e f g h i j k\n"
           "NODEV7FLAGS 3 Three\n"
           "NODELISTLOOKUP LECTERN /nl\n"
           "NODELISTLOOKUP FIDOUSER\n"
           "COLOR READER WINDOW White Blue\n");
    const Settings& s = w.config.settings;
    EXPECT_EQ(s.monthNames[0], "Jan");
    for (const std::string& name : s.nodeV7Flags) EXPECT_NE(name, "Three");
    // A wrong count keeps the lookup that was configured before.
    EXPECT_EQ(s.nodelistLookup.kind, LookupLectern);
    EXPECT_EQ(s.nodelistLookup.directory, "/nl");
    // Slot 93 is the reader window colour. It still has its initial value, so the White that was
    // read before the error was not stored.
    EXPECT_EQ(w.colours[93], 0);

    World unknown;
    // Here the count is right and the kind is replaced: NONE clears the lookup of the line before,
    // unlike the incomplete FIDOUSER line above.
    unknown.read("NODELISTLOOKUP LECTERN /nl\nNODELISTLOOKUP NONE\n");
    EXPECT_EQ(unknown.config.settings.nodelistLookup.kind, LookupNone);
}

TEST(Keywords, TwitRulesTakeTheirModeFromTheRightPlace) {
    World w;
    w.read("TWITFROM Name, SKIP\n"
           "TWITTO Name, 1:*\n"
           "TWITMODE BLANK\n"
           "TWITSUBJ Subject\n"
           "TWITSUBJ Subject NOTAMODE\n"
           "TWITSUBJ Subject show\n");
    const auto& t = w.config.settings.defaultSettings.twits;
    // Six lines give five rules because TWITMODE stores none.
    ASSERT_EQ(t.size(), 5u);
    EXPECT_EQ(t[0], (TwitEntry{1, "Name", "*", TwitSkip}));
    // A sender or recipient rule without a mode keeps TwitNone, even though TWITMODE BLANK follows
    // it.
    EXPECT_EQ(t[1], (TwitEntry{2, "Name", "1:*", TwitNone}));
    // Subject rules without a valid mode word take TWITMODE as it stands at the line.
    EXPECT_EQ(t[2], (TwitEntry{4, "Subject", "", TwitBlank}));
    EXPECT_EQ(t[3], (TwitEntry{4, "Subject", "", TwitBlank}));
    EXPECT_EQ(t[4], (TwitEntry{4, "Subject", "", TwitShow}));
    // NOTAMODE is passed over silently in a subject rule, whereas TWITFROM with an unknown mode
    // word in third place is reported, as the error table shows.
    EXPECT_TRUE(w.reporter.reports.empty());
}

TEST(Keywords, GroupCopiesTheDefaultsAsTheyStandAtItsLine) {
    World w;
    w.read("VIEWKLUDGE yes\n"
           "ORIGIN Global\n"
           "TWITFROM Global\n"
           "GROUP FIDO.*\n"
           "VIEWHIDDEN yes\n"
           "ENDGROUP\n"
           "VIEWQUOTE no\n");
    const AreaSettings& defaults = w.config.settings.defaultSettings;
    // at() throws when no group was stored, which fails the test with a clear cause instead of
    // reading past the end.
    const AreaSettings& group = *w.config.groups.stored().at(0).settings;
    EXPECT_TRUE(group.viewKludge);   // set before the group: copied
    EXPECT_TRUE(group.viewHidden);   // set inside: the group's own
    EXPECT_FALSE(defaults.viewHidden);
    EXPECT_TRUE(group.viewQuote);    // set after ENDGROUP: only the defaults
    EXPECT_FALSE(defaults.viewQuote);
    EXPECT_TRUE(group.origins.empty());  // the lists start empty in a group
    EXPECT_TRUE(group.twits.empty());
    // The group began with an empty list of its own; the defaults keep the origin set before it.
    EXPECT_EQ(defaults.origins.size(), 1u);
}

TEST(Keywords, GroupLabelsMembersAndOpenGroups) {
    World w;
    // The first GROUP argument ends in a colon and is a label, so it adds no members, while "A B"
    // has no colon and gives two. Blanks and commas both separate names, and a MEMBER line without
    // names adds nothing.
    w.read("GROUP Netmail areas:\n"
           "MEMBER NET*, LOCAL\n"
           "GROUP A B\n"  // a second GROUP ends the first one
           "MEMBER C\n"
           "MEMBER\n"
           "GROUP LEFT.OPEN\n");
    const auto& groups = w.config.groups.stored();
    ASSERT_EQ(groups.size(), 2u);  // the last group was never ended
    EXPECT_EQ(groups[0].members, (std::vector<std::string>{"NET*", "LOCAL"}));
    EXPECT_EQ(groups[1].members, (std::vector<std::string>{"A", "B", "C"}));

    // A MEMBER line with no group open has no effect on the group that follows, and a GROUP
    // without arguments is still stored, with no members.
    World outside;
    outside.read("MEMBER X\nGROUP\nENDGROUP\n");
    ASSERT_EQ(outside.config.groups.stored().size(), 1u);
    EXPECT_TRUE(outside.config.groups.stored()[0].members.empty());
}

TEST(Keywords, ColourSectionsCarryOnToTheirParts) {
    World w;
    // Whole sections come first and single parts after them. Colours can be words in any case or
    // plain numbers, so "14 On 0" is the same form as "lred on black".
    w.read("COLOR HEADER WINDOW White On Blue\n"
           "COLOR HEADER FROM Yellow On Blue\n"
           "COLOR READER STYLECODE 14 On 0\n"
           "COLOR STYLECODE RBIU lred on black\n"
           "COLOR dialog btype none\n"
           "COLOR INFO SELECTOR 15 On 15\n");
    EXPECT_TRUE(w.reporter.reports.empty());
    const uint8_t whiteOnBlue = 15 + 16 * 1;
    // The WINDOW colour, 31, reaches slots 2 to 14. The later FROM line changes slot 6 alone, to
    // 14 + 16 = 30.
    for (int slot = 2; slot <= 14; ++slot) EXPECT_EQ(w.colours[slot], slot == 6 ? 14 + 16 : whiteOnBlue) << slot;
    // READER STYLECODE fills these slots and also slot 88 with 14. Slot 37 belongs to the RBIU
    // combination, and its own later line leaves 12 there.
    for (int slot = 23; slot <= 36; ++slot) EXPECT_EQ(w.colours[slot], 14) << slot;
    EXPECT_EQ(w.colours[37], 12);
    EXPECT_EQ(w.colours[88], 14);
    EXPECT_EQ(w.colours[SlotDialogFrameStyle], 0);
    EXPECT_EQ(w.colours[40], uint8_t(15 + 16 * 15));  // the sum is cut to a byte
}

TEST(Keywords, UserNamesAddressesAndInternetAddressesInAndOutsideGroups) {
    World w;
    w.read("USERNAME Sysop\n"
           "ADDRESS 5020/1\n"
           "GROUP X\n"
           "USERNAME \"Group Name\"\n"
           "RFCADDRESS g@example.org\n"
           "ENDGROUP\n");
    const Settings& s = w.config.settings;
    // Partial addresses are completed with zeros while the configuration is read.
    EXPECT_EQ(s.addresses, (std::vector<FtnAddress>{{0, 5020, 1, 0, ""}}));
    // A name without an address keeps an empty one; it is not filled in from the ADDRESS line that
    // follows.
    EXPECT_EQ(s.userNames, (std::vector<UserName>{{"Sysop", {}}}));
    // The RFCADDRESS line stands inside the group, so it fills the group's rfcAddress and leaves
    // the global list alone.
    EXPECT_TRUE(s.internetAddresses.empty());
    const AreaSettings& group = *w.config.groups.stored().at(0).settings;
    EXPECT_EQ(group.groupUser, (UserName{"Group Name", {}}));
    EXPECT_EQ(group.rfcAddress, "g@example.org");
}

TEST(Keywords, LookupKindsKeepTheirFieldSizes) {
    World w;
    // The path has 101 characters, well over the 79 that are kept.
    std::string longPath = "/" + std::string(100, 'p');
    w.read("NODELISTLOOKUP FIDOUSERLIST " + longPath + "\n");
    EXPECT_EQ(w.config.settings.nodelistLookup.kind, LookupFidoUserList);
    EXPECT_EQ(w.config.settings.nodelistLookup.file, longPath.substr(0, 79));

    World v7;
    v7.read("NODELISTLOOKUP Version7 /nl averyveryverylongname.dat idx.ndx\n");
    // File names for this lookup are cut at 12 characters, the length of an 8.3 name, so even the
    // extension is lost here.
    EXPECT_EQ(v7.config.settings.nodelistLookup.dataFile, "averyveryver");
}

}  // namespace
