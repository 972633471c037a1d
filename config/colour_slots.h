#pragma once
// The entries of the colour table by name: 128 slots (1 to 128; slot 0 is
// never drawn with), filled from the language file and changed by COLOR
// lines, grouped here by the COLOR section that names them. Most slots hold
// an attribute (foreground + 16 x background); the ...FrameStyle slots hold
// a frame style (0 none, 1 single, 2 double). Slots not listed (38, 39,
// 53-59, 64, 84-87, 105-119, 122-127) are kept in the table and the
// language file but drawn by nothing.
//
// Unscoped, like TextId: a slot is the int that colourOf and the tables take.

inline constexpr int kColourSlotCount = 129;  // entries of the table, slot 0 included

enum ColourSlot : int {
    // Behind framed areas that draw no window of their own.
    SlotFramedArea = 1,

    // HEADER (the header box over the message list and the reader)
    SlotHeaderWindow = 2,  // COLOR HEADER WINDOW sets 3 to 14 as well
    SlotHeaderMsgNo = 3,
    SlotHeaderUnread = 4,
    SlotHeaderAttribute = 5,
    SlotHeaderFrom = 6,
    SlotHeaderTo = 7,
    SlotHeaderFromYou = 8,
    SlotHeaderToYou = 9,
    SlotHeaderSubj = 10,
    SlotHeaderOrig = 11,
    SlotHeaderDest = 12,
    SlotHeaderWritten = 13,
    SlotHeaderArrived = 14,

    // DIALOG
    SlotDialogBlock = 15,
    SlotDialogWindow = 16,
    SlotDialogBorder = 17,
    SlotDialogTitle = 18,
    SlotDialogFrameStyle = 19,
    SlotDialogHighlight = 20,
    SlotDialogUnread = 89,
    SlotDialogSelector = 128,

    // STATUS
    SlotStatusTitle = 21,
    SlotStatusClock = 22,

    // STYLECODE: B, I, BI, R, RB, RI, RBI, U, BU, IU, BIU, RU, RBU, RIU, RBIU;
    // the slot of style bits m is SlotStyleFirst + m - 1.
    SlotStyleFirst = 23,
    SlotStyleLast = 37,

    // MENU
    SlotMenuWindow = 41,
    SlotMenuBorder = 42,
    SlotMenuTitle = 43,
    SlotMenuSelector = 44,
    SlotMenuNoSelect = 45,
    SlotMenuHighlight = 46,
    SlotMenuFrameStyle = 47,

    // INFO
    SlotInfoSelector = 40,
    SlotInfoWindow = 48,
    SlotInfoBorder = 49,
    SlotInfoTitle = 50,
    SlotInfoStatusBar = 51,
    SlotInfoFrameStyle = 52,

    // STARTUP
    SlotStartupMessage = 60,
    SlotStartupWindow = 61,
    SlotStartupBorder = 62,
    SlotStartupFrameStyle = 63,
    SlotStartupLogo = 65,
    SlotStartupTitle = 66,
    SlotStartupCopyright = 67,

    // AREA (the area list)
    SlotAreaTitle = 68,
    SlotAreaBorder = 69,
    SlotAreaFrameStyle = 70,
    SlotAreaSelector = 71,
    SlotAreaPickup = 72,
    SlotAreaWindow = 73,
    SlotAreaHighlight = 74,
    SlotAreaSep = 75,

    // LIST (the message list)
    SlotListWindow = 76,
    SlotListBorder = 77,
    SlotListTitle = 78,
    SlotListSelector = 79,
    SlotListHighlight = 80,
    SlotListUnread = 81,
    SlotListUnsent = 82,
    SlotListFrameStyle = 83,

    // READER
    SlotReaderStyleCode = 88,  // COLOR READER STYLECODE sets the STYLECODE slots
    SlotReaderFrameStyle = 90,
    SlotReaderBorder = 91,
    SlotReaderTitle = 92,
    SlotReaderWindow = 93,
    SlotReaderKludge = 94,
    SlotReaderHidden = 95,
    SlotReaderQuote1st = 96,
    SlotReaderQuote2nd = 97,
    SlotReaderHighlight = 120,
    SlotReaderBlock = 121,

    // HELP
    SlotHelpWindow = 98,
    SlotHelpBorder = 99,
    SlotHelpTitle = 100,
    SlotHelpHighlight = 101,
    SlotHelpFrameStyle = 102,
    SlotHelpScrollBar = 103,
    SlotHelpSelector = 104,
};
