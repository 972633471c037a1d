#pragma once
// The language texts the program shows, by their number in the language file
// (the n-th text, counted from 0). The enum is unscoped on purpose: a TextId
// is the int that LanguageTexts::text, Reporter::report and the screens'
// text and format take. A text with printf arguments says so in its comment,
// in the order the program passes them.
//
// Menu items come in pairs: the item's label, then the key shown beside it.

enum TextId : int {
    // Start-up and shutdown
    TextYesNoHint = 1,
    TextOutOfMemory = 2,
    TextHudsonTooLarge = 3,
    TextReadingConfig = 4,
    TextWritingAreaFile = 261,
    TextLeaveProgram = 54,

    // Message base errors: the area's tag and the error's text, which is
    // TextBaseErrorFirst + the base's error code.
    TextAreaError = 9,
    // Tag, path: the area's base does not exist (yet).
    TextAreaBaseMissing = 385,
    TextBaseErrorFirst = 10,
    TextHudsonIndexLostRecords = 5,  // base directory, headers, index records

    // Configuration and key file messages
    TextMoreConfigReports = 396,  // count: the list of the reports after the first few
    TextCannotOpenFile = 23,      // file
    TextInvalidValue = 24,        // file, value, line
    TextWrongArgumentCount = 25,  // file, line
    TextBadAreaListSort = 26,     // file, value, line
    TextWithoutGroup = 27,        // file, keyword, line
    TextUnknownKeyword = 28,      // file, keyword, line
    TextNoAreas = 29,
    TextNoAddress = 30,
    TextNoUserName = 31,
    TextAreaDescNoArea = 100,     // tag
    TextCannotRead = 132,         // file
    TextSeparatorsRemoved = 138,
    TextCannotWrite = 172,        // file
    TextUnknownKeyCommand = 174,  // file, line, command
    TextNoKeyBindings = 176,      // file
    TextAreaDefinedTwice = 262,   // tag

    // The tag menu of the message list and the reader
    TextTagMenuTitle = 32,
    TextTagAll = 33,
    TextTagAllKey = 34,
    TextUntagAll = 35,
    TextUntagAllKey = 36,
    TextCancel = 37,
    TextCancelKey = 38,
    TextShowAll = 299,
    TextShowAllKey = 300,
    TextShowTagged = 301,
    TextShowTaggedKey = 302,
    TextTagRange = 332,
    TextTagRangeKey = 333,
    TextRangeFirst = 334,
    TextRangeLast = 335,
    TextBadRange = 336,
    TextTagging = 288,

    // Bulk operations
    TextDeleteTitle = 39,
    TextDeleteMarked = 40,
    TextDeleteMarkedKey = 41,
    TextDeleteCurrent = 42,
    TextDeleteCurrentKey = 43,
    TextDeleteCancel = 44,
    TextDeleteCancelKey = 45,
    TextDeleteThisMessage = 46,
    TextCopyTitle = 47,
    TextCopyCurrent = 48,
    TextCopyCurrentKey = 49,
    TextCopyMarked = 50,
    TextCopyMarkedKey = 51,
    TextCopyCancel = 52,
    TextCopyCancelKey = 53,
    TextMoveTitle = 304,
    TextDeletingMessages = 85,
    TextCopyingMessages = 86,
    TextWaitingForTosser = 370,  // name of the busy flag
    TextCopyLost = 371,          // target area tag
    TextMoveCopyLost = 372,      // target area tag
    TextCopyItem = 77,
    TextCopyKey = 78,
    TextMoveItem = 79,
    TextMoveKey = 80,
    TextForwardItem = 81,
    TextForwardKey = 82,

    // The area list, its scans and tag sets
    TextSearchLabel = 61,
    TextAreaStatus = 62,  // tag, last read, messages, personal
    TextScanningAreas = 83,
    TextScanningArea = 87,  // tag
    TextTagSetEmpty = 235,
    TextTagSetDescription = 236,
    TextTagPatternPrompt = 237,
    TextAreaTagAll = 238,
    TextAreaTagAllKey = 239,
    TextAreaUntagAll = 240,
    TextAreaUntagAllKey = 241,
    TextTagByPattern = 242,
    TextTagByPatternKey = 243,
    TextDisplayAll = 244,
    TextDisplayAllKey = 245,
    TextDisplayTagged = 246,
    TextDisplayTaggedKey = 247,
    TextDisplayNewMail = 248,
    TextDisplayNewMailKey = 249,
    TextTagSetDefaultName = 254,
    TextDisplayTaggedNewMail = 255,
    TextDisplayTaggedNewMailKey = 256,
    TextNoUserMenuEntries = 281,

    // The message list and the header box
    TextNoMessage = 63,
    TextSizeAndQuotes = 64,  // bytes, quoted percent
    TextHeaderMsg = 65,
    TextHeaderFrom = 66,
    TextHeaderNumbers = 67,  // number, highest, absolute number, reply links
    TextHeaderTo = 68,
    TextHeaderSubject = 69,
    TextListStatus = 70,  // tag, address, description
    TextHeaderWriting = 102,  // number, highest (one more for a new message), area tag
    TextFromLabel = 103,
    TextToLabel = 104,
    TextSubjectLabel = 105,
    TextAttributeBoxFirst = 106,  // the labels of the 20 attribute boxes, bit 0 first
    TextAttributeBoxHint = 126,
    TextNoReplyLinks = 296,

    // Help and the file picker
    TextHelpTitle = 217,
    TextHelpDamaged = 218,
    TextHelpFilePrompt = 275,
    TextPickerPath = 331,
    TextNoSuchDirectory = 337,

    // The reader
    TextFindPrompt = 71,
    TextAttachedFiles = 72,  // files, kilobytes
    TextMenuMessage = 76,
    TextPleaseWait = 139,
    TextEndOfArea = 140,
    TextNoSuchMessage = 148,
    TextGotoPrompt = 149,
    TextNoOtherArea = 158,
    TextHiddenBody = 227,
    TextTemplatePrompt = 263,
    TextTemplateUnreadable = 264,  // the built-in template is used instead
    TextNextAreaKey = 267,
    TextPrevAreaKey = 268,
    TextAreaListKey = 269,
    TextStayKey = 270,
    TextRandomChoice = 287,
    TextStyleMenuFirst = 292,  // four items
    TextTwitMenuFirst = 324,   // five items

    // The editor and its save menu
    TextInsertMode = 73,
    TextOverwriteMode = 74,
    TextAbortMessage = 135,
    TextMenuInternalEditor = 142,
    TextMenuExternalEditor = 144,
    TextMenuSave = 154,
    TextMenuCancel = 156,
    TextMenuHeader = 285,
    TextMenuOrigin = 315,
    // The EDITMENU menu (besides the editors and the origin)
    TextMenuTemplate = 146,
    TextMenuAbort = 150,
    TextMenuLeave = 152,
    TextMenuTagline = 311,
    TextMenuTearline = 313,

    // The message information window
    TextInfoTitle = 342,
    TextInfoWritten = 343,      // date, time
    TextInfoArrived = 344,      // date, separator, time
    TextInfoSize = 345,         // bytes
    TextInfoCost = 346,         // cost
    TextInfoAttributes = 347,   // bits, attribute words
    TextInfoNumber = 348,       // absolute number
    TextInfoBase = 349,         // format, kind
    TextInfoPath = 350,         // path
    TextInfoBoard = 351,        // board, path
    TextInfoArea = 352,         // tag
    TextInfoAddress = 353,      // address
    TextInfoDescription = 354,  // description
    TextInfoCharset = 355,      // character set, export translation

    // Search
    TextSearchIn = 178,          // the flag menu's title, then 179..196: item, key per flag
    TextSearchFlagFirst = 179,
    TextScopeLabel = 198,
    TextScopeCurrent = 199,
    TextScopeTagged = 200,
    TextScopeAll = 201,
    TextStartLabel = 202,
    TextStartFirst = 203,
    TextStartCurrent = 204,
    TextDirectionForward = 205,
    TextDirectionBackward = 206,
    TextMatchLabel = 207,
    TextSearchProgressTitle = 208,
    TextSearchProgressArea = 209,     // tag, first, last
    TextSearchProgressMessage = 210,  // number
    TextSearchProgressCounts = 211,   // found, scanned
    TextNoCriteria = 214,
    TextSearchManagerTitle = 215,
    TextDirectionLabel = 220,
    TextActionLabel = 221,
    TextSearchNeedsField = 222,
    TextSearchTextEmpty = 223,
    TextNothingFound = 226,
    TextActionShow = 229,
    TextActionTag = 231,
    TextActionDelete = 232,
    TextActionCopy = 233,
    TextActionMove = 234,
    TextQuickSearchPrompt = 252,
    TextMatchWildcard = 265,
    TextMatchSubstring = 266,
    TextSearchDone = 284,

    // Saving: the carbon-copy menu (items 89 to 98 in pairs: cancel, keep
    // the line, one line per copy, one list, kludge lines), the crosspost menu
    // (items 318 to 323: with notes, keeping the line, none), and its reports
    TextEmptyMessage = 101,
    TextDeleteAnswered = 282,  // KILLNETREPLY ASK
    TextRobotMessage = 290,    // a new echomail or news message to a robot
    TextCcMenuTitle = 88,
    TextCrosspostMenuTitle = 317,
    TextAttachTooLong = 375,  // file name
    TextTextKeptIn = 376,     // file

    // Attachments and external programs: the parameter prompt, the file
    // prompts, the write-mode menu (items 166 to 171: overwrite, append,
    // cancel), the import menu (items 357 to 366: text, as quote,
    // uuencoded, base64, cancel) and the decoding questions and reports
    TextParameterPrompt = 175,
    TextImportPrompt = 163,
    TextExportPrompt = 164,
    TextDeletePrompt = 257,
    TextWriteOverwrite = 166,
    TextImportText = 357,
    TextDecodeAsk = 367,         // file
    TextDecodeOverwrite = 368,
    TextDecodeNothing = 369,
    TextDecodeBadName = 380,     // name
    TextDecodeCutShort = 381,    // file

    // Printing and exporting: the progress line, the target prompt of
    // READwritemsg, the file prompts of the other write and read commands,
    // and the spooler's refusal (reason, the file the printout was kept in)
    TextPrintingMessage = 161,  // number
    TextPrintTarget = 162,
    TextWriteToFile = 258,
    TextReadFromFile = 259,
    TextSpoolerFailed = 386,    // reason, file

    // File requests and attach lists: the two list windows (titles, list
    // titles, help lines), the name and password dialog, the attach prompt,
    // the menu of the kind (title, request item and key, attach item and key)
    // and the questions before the other kind replaces a list
    TextRequestWindow = 271,
    TextAttachWindow = 272,
    TextCandidatesTitle = 329,
    TextRequestsTitle = 330,
    TextPickerHelp = 338,
    TextAttachListHelp = 339,
    TextCandidatesHelp = 340,
    TextRequestsHelp = 341,
    TextRequestName = 159,
    TextRequestPassword = 160,
    TextAttachPrompt = 219,
    TextFileKindTitle = 276,
    TextFileKindRequest = 277,
    TextFileKindAttach = 279,
    TextReplaceRequests = 273,
    TextReplaceAttaches = 274,

    // The nodelist lookup
    TextPhone = 133,
    TextNoNodelistLookup = 173,
    TextNodelistBeingCompiled = 395,
};
