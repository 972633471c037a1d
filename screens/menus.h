#pragma once
// The program's fixed menus as language texts, in one place: the screens
// build their menus from these tables, and the tables are what a check of
// every menu (no hot letter twice, the key shown beside an item chooses it)
// goes over.

#include <cstdint>
#include <span>

#include "config/text_ids.h"

class ProgramContext;
class TChoiceItem;

// One menu line: the command the menu ends with, the item's text (with its
// hot letter) and the key shown beside it (0: none). A text of 0 is a
// separator line.
struct MenuLine {
    int32_t command;
    int text;
    int keyText;
};
using MenuLines = std::span<const MenuLine>;

// The tag menus of the message list and the reader.
enum TagMenuChoice : int32_t { TagMenuAll = 1, TagMenuUntagAll, TagMenuRange, TagMenuShowAll, TagMenuShowTagged, TagMenuCancel };
inline constexpr MenuLine kListTagMenu[] = {
    {TagMenuAll, TextTagAll, TextTagAllKey},         {TagMenuUntagAll, TextUntagAll, TextUntagAllKey},
    {TagMenuRange, TextTagRange, TextTagRangeKey},   {0, 0, 0},
    {TagMenuShowAll, TextShowAll, TextShowAllKey},   {TagMenuShowTagged, TextShowTagged, TextShowTaggedKey},
    {0, 0, 0},                                       {TagMenuCancel, TextCancel, TextCancelKey}};
inline constexpr MenuLine kReaderTagMenu[] = {{TagMenuAll, TextTagAll, TextTagAllKey},
                                              {TagMenuUntagAll, TextUntagAll, TextUntagAllKey},
                                              {TagMenuRange, TextTagRange, TextTagRangeKey},
                                              {TagMenuCancel, TextCancel, TextCancelKey}};

// The reader's copy / move / forward menu.
enum MessageMenuChoice : int32_t { MessageMenuCopy = 1, MessageMenuMove, MessageMenuForward };
inline constexpr MenuLine kMessageMenu[] = {{MessageMenuCopy, TextCopyItem, TextCopyKey},
                                            {MessageMenuMove, TextMoveItem, TextMoveKey},
                                            {MessageMenuForward, TextForwardItem, TextForwardKey}};

// Which messages a bulk operation takes when some are marked.
enum WhichMenuChoice : int32_t { WhichMenuCurrent = 1, WhichMenuMarked, WhichMenuCancel };
inline constexpr MenuLine kDeleteWhichMenu[] = {{WhichMenuMarked, TextDeleteMarked, TextDeleteMarkedKey},
                                                {WhichMenuCurrent, TextDeleteCurrent, TextDeleteCurrentKey},
                                                {WhichMenuCancel, TextDeleteCancel, TextDeleteCancelKey}};
inline constexpr MenuLine kCopyWhichMenu[] = {{WhichMenuCurrent, TextCopyCurrent, TextCopyCurrentKey},
                                              {WhichMenuMarked, TextCopyMarked, TextCopyMarkedKey},
                                              {WhichMenuCancel, TextCopyCancel, TextCopyCancelKey}};

// The area list's tag menu.
enum AreaTagMenuChoice : int32_t {
    AreaTagMenuAll = 1,
    AreaTagMenuUntagAll,
    AreaTagMenuPattern,
    AreaTagMenuShowAll,
    AreaTagMenuShowTagged,
    AreaTagMenuShowNewMail,
    AreaTagMenuShowTaggedNewMail
};
inline constexpr MenuLine kAreaTagMenu[] = {
    {AreaTagMenuAll, TextAreaTagAll, TextAreaTagAllKey},
    {AreaTagMenuUntagAll, TextAreaUntagAll, TextAreaUntagAllKey},
    {AreaTagMenuPattern, TextTagByPattern, TextTagByPatternKey},
    {0, 0, 0},
    {AreaTagMenuShowAll, TextDisplayAll, TextDisplayAllKey},
    {AreaTagMenuShowTagged, TextDisplayTagged, TextDisplayTaggedKey},
    {AreaTagMenuShowNewMail, TextDisplayNewMail, TextDisplayNewMailKey},
    {AreaTagMenuShowTaggedNewMail, TextDisplayTaggedNewMail, TextDisplayTaggedNewMailKey}};

// The reader's style-code and twit menus: the command is the mode plus one.
inline constexpr MenuLine kStyleCodeMenu[] = {{1, TextStyleMenuFirst, 0},
                                              {2, TextStyleMenuFirst + 1, 0},
                                              {3, TextStyleMenuFirst + 2, 0},
                                              {4, TextStyleMenuFirst + 3, 0}};
inline constexpr MenuLine kTwitMenu[] = {{1, TextTwitMenuFirst, 0},
                                         {2, TextTwitMenuFirst + 1, 0},
                                         {3, TextTwitMenuFirst + 2, 0},
                                         {4, TextTwitMenuFirst + 3, 0},
                                         {5, TextTwitMenuFirst + 4, 0}};

inline constexpr MenuLines kProgramMenus[] = {kListTagMenu,     kReaderTagMenu, kMessageMenu,   kDeleteWhichMenu,
                                              kCopyWhichMenu,   kAreaTagMenu,   kStyleCodeMenu, kTwitMenu};

// The items of a menu, for a TChoiceMenu to own; the first line first.
TChoiceItem* menuItems(const ProgramContext& program, MenuLines lines);
// The item of the line whose command is `command`, among items made by menuItems.
TChoiceItem* menuItemOf(TChoiceItem* items, int32_t command);
