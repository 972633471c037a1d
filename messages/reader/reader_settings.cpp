// The reader's toggles, the pickers of the area's settings, tags, deleting,
// copying and the find text.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "config/charset/translation.h"
#include "foundation/paths.h"
#include "foundation/text_utils.h"
#include "messages/reader/reader_view.h"
#include "msgbase/fido/fido_base.h"
#include "screens/browse_commands.h"
#include "screens/bulk_operations.h"
#include "screens/menus.h"
#include "ui/choice_menu.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/file_picker.h"
#include "ui/help_window.h"
#include "ui/input_histories.h"
#include "ui/text_pick.h"
#include "ui/screen.h"

namespace {

constexpr int kMenuX = 4;
constexpr int kMenuY = 7;
constexpr int kChoiceRows = 12;
constexpr int kTemplateLimit = 250;
constexpr int kRangeLimit = 20;
constexpr int kTagProgressStep = 10;

// A pick list of texts from column x to x2 at row y, at most kChoiceRows
// rows with its frame, the item `preselect` selected; the chosen index or -1.
int pickText(const std::vector<std::string>& texts, int x, int y, int x2, int preselect) {
    // Both columns are included in the width: columns 5 to 30 make 26.
    return pickFromTexts(texts, x, y, x2 - x + 1, kChoiceRows - 1, preselect);
}

// One of the program's fixed menus; the chosen line's command, or -1.
int menuChoice(const ProgramContext& program, const char* title, MenuLines lines, int32_t preselect,
               int x = kMenuX, int y = kMenuY) {
    TChoiceItem* items = menuItems(program, lines);
    TChoiceMenu menu(x, y, title, 0, items);
    if (TChoiceItem* start = menuItemOf(items, preselect)) menu.current = start;
    const int32_t chosen = menu.run();
    // A result counts only when it is the command of one of the menu's lines. Anything else, such
    // as leaving the menu, becomes -1, so callers need only test the sign or range.
    return menuItemOf(menu.items, chosen) ? int(chosen) : -1;
}

std::string sourceText(const TextSource& source) {
    // Angle brackets tell a file of lines from a literal text in the pick lists.
    return source.kind == TextSource::FileOfLines ? "<" + source.text + ">" : source.text;
}

}  // namespace

void ReaderView::toggleView(bool kludge, bool hidden) {
    AreaSettings& view = model.view();
    if (kludge) view.viewKludge = !view.viewKludge;
    if (hidden) view.viewHidden = !view.viewHidden;
    // The body is prepared according to these settings, so the message has to be loaded again; a
    // redraw would show the old lines.
    refresh();
}

void ReaderView::togglePageBar() {
    AreaSettings& view = model.view();
    view.dispPageBar = !view.dispPageBar;
    updatePageBar();
    redraw();
}

void ReaderView::toggleRot13() {
    // The flag makes later loads apply ROT13, while the call below changes the body already on
    // screen. Letters are replaced one for one, so the display lines need no rebuilding.
    model.rot13 = !model.rot13;
    model.applyRot13Once();
    redraw();
}

void ReaderView::styleCodeMenu() {
    Settings& settings = program.settings();
    // Menu commands count from 1 and the setting from 0: a setting of 2 preselects command 3, and
    // choosing 3 stores 2. The -1 of a cancelled menu changes nothing.
    const int chosen = menuChoice(program, nullptr, kStyleCodeMenu, settings.styleCodeDisp + 1);
    if (chosen >= 1) settings.styleCodeDisp = uint8_t(chosen - 1);
    redraw();
}

void ReaderView::twitMenu() {
    AreaSettings& view = model.view();
    const int chosen = menuChoice(program, nullptr, kTwitMenu, view.twitMode + 1);
    if (chosen >= 1) {
        view.twitMode = uint8_t(chosen - 1);
        // The message is not loaded again here, so whether its body is blanked must be worked out
        // anew for the new mode.
        model.bodyVisible = model.current() && model.twitAction() != TwitBlank;
    }
    redraw();
}

void ReaderView::toggleUnread() {
    const MsgHeader* h = model.current();
    if (!h || h->readError) return;
    MsgBase& base = *visit.base;
    const int number = model.currentNumber();
    // h keeps the count from before loading raised the stored one. A message opened for the first
    // time therefore shows 0, and the first toggle makes it read; only the next one makes it
    // unread.
    const bool makeRead = h->timesRead == 0;
    // The header is read afresh for the rewrite, because the copy on screen has been through body
    // preparation and must not be written back.
    if (base.select(number) && base.read(ReadHeader)) {
        base.header.timesRead = makeRead ? 1 : 0;
        // Loading sets the received bit only when it is missing, so an unread message must lose it
        // to be judged again at its next reading.
        if (!makeRead) setAttribute(base.header, AttrReceived, false);
        if (!base.rewriteHeader()) program.showBaseError(visit.area(), base.lastError);
        base.closeMessage();
    } else {
        program.showBaseError(visit.area(), base.lastError);
    }
    // Refreshing loads the message again, and marking it read then would raise the counter just
    // written and undo the change to unread.
    model.markRead = false;
    refresh();
    model.markRead = true;
}

void ReaderView::changeAka() {
    const Settings& settings = program.settings();
    std::vector<std::string> texts;
    int preselect = 0;
    for (size_t i = 0; i < settings.addresses.size(); ++i) {
        texts.push_back(formatAddress(settings.addresses[i]));
        // An address that is not in the list leaves the first one selected.
        if (sameAddress(settings.addresses[i], visit.area().address)) preselect = int(i);
    }
    const int chosen = pickText(texts, 5, 7, 30, preselect);
    if (chosen >= 0) visit.area().address = settings.addresses[size_t(chosen)];
    redraw();
}

void ReaderView::changeEmail() {
    const Settings& settings = program.settings();
    if (settings.internetAddresses.empty()) return;
    AreaSettings& view = model.view();
    // Starting at 8 keeps the list from getting too narrow: short addresses give columns 5 to 16,
    // and one of 20 characters gives 5 to 28.
    int preselect = 0, longest = 8;
    for (size_t i = 0; i < settings.internetAddresses.size(); ++i) {
        longest = std::max(longest, int(settings.internetAddresses[i].size()));
        if (view.rfcAddress && *view.rfcAddress == settings.internetAddresses[i]) preselect = int(i);
    }
    const int chosen = pickText(settings.internetAddresses, 5, 7, 5 + longest + 3, preselect);
    if (chosen >= 0) view.rfcAddress = settings.internetAddresses[size_t(chosen)];
    redraw();
}

void ReaderView::changeTextChoice(int command) {
    AreaSettings& view = model.view();
    const AreaSettings& global = program.settings().defaultSettings;
    using List = std::vector<TextSource> AreaSettings::*;
    // A pointer to member lets one function serve origins, taglines and tearlines; any command
    // other than the first two means tearlines.
    const List member = command == Cmd::READchangeorigin    ? &AreaSettings::origins
                        : command == Cmd::READchangetagline ? &AreaSettings::taglines
                                                            : &AreaSettings::tearlines;
    // The area's own list wins when it has entries, otherwise the global one is offered. The
    // stored choice is an index into whichever list applies.
    const std::vector<TextSource>& list = !(view.*member).empty() ? view.*member : global.*member;
    if (list.empty()) return;
    // Kept with the area, where composing takes it from.
    AreaDef& chosenFor = visit.area();
    int32_t& stored = command == Cmd::READchangeorigin    ? chosenFor.originChoice
                      : command == Cmd::READchangetagline ? chosenFor.taglineChoice
                                                          : chosenFor.tearlineChoice;
    std::vector<std::string> texts = {program.text(TextRandomChoice)};
    for (const TextSource& s : list) texts.push_back(sourceText(s));
    // Row 0 is the random choice, so entry i of the list is row i + 1. The list may have shrunk
    // since the choice was stored: a stored 7 with four entries selects row 4.
    const int chosen = pickText(texts, 5, 7, 72, std::clamp(stored, 0, int(list.size())));
    if (chosen >= 0) {
        stored = chosen;
        if (command == Cmd::READchangeorigin) {
            AreaDef& area = visit.area();
            // An origin is also kept as text with its kind: 0 for random, 1 for a file of lines, 2
            // for a literal text. The index alone would mean something else once the list changes.
            if (chosen == 0) {
                area.originText.clear();
                area.originKind = 0;
            } else {
                const TextSource& s = list[size_t(chosen - 1)];
                area.originText = s.text;
                area.originKind = s.kind == TextSource::FileOfLines ? 1 : 2;
            }
        }
    }
    redraw();
}

void ReaderView::changeTemplate() {
    AreaSettings& view = model.view();
    // A copy is edited, so cancelling leaves the template as it was.
    std::string name = view.templateFile;
    // A pattern, a directory or a missing name opens the file picker.
    if (askFileName(name, kTemplateLimit, program.text(TextTemplatePrompt), HelpSettingsInput)) view.templateFile = name;
    redraw();
}

void ReaderView::changeXlat() {
    AreaSettings& view = model.view();
    // The read and the write maps name the same sets; each is offered once.
    std::vector<std::string> names;
    // Keeps the first spelling of each name and ignores case, so names differing only in case
    // appear once.
    auto offer = [&names](const std::string& name) {
        for (const std::string& n : names)
            if (equalsNoCase(n, name)) return;
        names.push_back(name);
    };
    // There may be no maps at all. Names are cut to 8 characters before the comparison, so longer
    // ones sharing their first 8 are offered once.
    if (program.charMaps)
        for (const std::string& n : mapNames(*program.charMaps)) offer(n.substr(0, 8));
    offer(kOwnSetName);
    // The list holds at least one name by now, and its last entry is selected when the area's
    // setting matches none.
    int preselect = int(names.size()) - 1;
    for (size_t i = 0; i < names.size(); ++i)
        if (equalsNoCase(names[i], view.xlatExport)) preselect = int(i);
    const int chosen = pickText(names, 5, 7, 21, preselect);
    if (chosen >= 0) view.xlatExport = names[size_t(chosen)];
    redraw();
}

void ReaderView::changeUserName() {
    const Settings& settings = program.settings();
    if (settings.userNames.empty()) return;
    AreaSettings& view = model.view();
    std::vector<std::string> texts;
    int preselect = 0;
    for (size_t i = 0; i < settings.userNames.size(); ++i) {
        const UserName& user = settings.userNames[i];
        // A user without zone, net and node is shown with wildcards in place of an address.
        const std::string address = user.address.zone == 0 && user.address.net == 0 && user.address.node == 0
                                        ? std::string("*:*/*.*")
                                        : formatAddress(user.address);
        char line[80];
        // Two columns of 32 and a space make 65 characters, which fit the buffer with its
        // terminator.
        std::snprintf(line, sizeof line, "%-32.32s %32.32s", user.name.c_str(), address.c_str());
        texts.push_back(line);
        // Users are compared by name alone, so among entries with the same name the last one is
        // selected.
        if (view.groupUser && view.groupUser->name == user.name) preselect = int(i);
    }
    const int chosen = pickText(texts, 5, 7, 5 + 68, preselect);
    if (chosen >= 0) view.groupUser = settings.userNames[size_t(chosen)];
    redraw();
}

void ReaderView::copyMoveForward() {
    const MsgHeader* h = model.current();
    if (!h) return;
    const int chosen = menuChoice(program, program.text(TextMenuMessage), kMessageMenu, MessageMenuCopy);
    // Forwarding is left to the installed service, and this function then neither refreshes nor
    // redraws.
    if (chosen == MessageMenuForward) {
        runService(Cmd::READcopymoveforward);
        return;
    }
    // The sign test keeps a cancelled menu, -1, from being taken as a copy.
    const bool changed =
        chosen > 0 && copyMarked(program, *visit.base, visit.tags(), model.currentNumber(), chosen == MessageMenuMove);
    if (changed) refresh();
    else redraw();
}

void ReaderView::deleteMessage() {
    if (!model.current()) return;
    // Both the tags and the current number are handed over. When something was deleted the current
    // number may mean another message, so the reader refreshes instead of only redrawing.
    const bool changed = deleteMarked(program, *visit.base, visit.tags(), model.currentNumber());
    if (changed) refresh();
    else redraw();
}

void ReaderView::tagMenu() {
    MsgBase& base = *visit.base;
    MarkedSet& tags = visit.tags();
    const int chosen = menuChoice(program, program.text(TextTagMenuTitle), kReaderTagMenu, TagMenuAll);
    const int highest = base.count();
    if (chosen == TagMenuAll) {
        // Earlier tags are dropped first; stopping with Esc then leaves just the messages reached
        // so far.
        tags.clear();
        for (int rel = 1; rel <= highest; ++rel) {
            // Progress is shown and Esc polled at every tenth message only, which keeps the loop
            // quick in large areas.
            if (rel % kTagProgressStep == 0) {
                char line[64];
                std::snprintf(line, sizeof line, "%s %d/%d", program.text(TextTagging), rel, highest);
                program.setStatusText(line);
                if (escPressed()) break;
            }
            // Tags hold uids rather than positions, and a position that yields uid 0 is passed
            // over.
            const int32_t uid = base.relToUid(rel);
            if (uid != 0 && !tags.find(uid).present) tags.add(uid);
        }
        // Puts the area's status line back over the progress text.
        program.showAreaStatus(visit.area());
    } else if (chosen == TagMenuUntagAll) {
        tags.clear();
    } else if (chosen == TagMenuRange) {
        // Without a current message the number is 0, and the proposed range starts at 1 instead.
        std::string first = std::to_string(std::max(model.currentNumber(), 1));
        std::string last = std::to_string(highest);
        // The second question is asked only when the first was confirmed; cancelling either leaves
        // the tags alone.
        if (askString(program.text(TextRangeFirst), first, kRangeLimit, nullptr, 0) &&
            askString(program.text(TextRangeLast), last, kRangeLimit, nullptr, 0)) {
            const long a = parseLong(first), b = parseLong(last);
            // The range must lie within the area and its first number must be below its last.
            // Unlike tagging everything, a range adds to the tags already set.
            if (a >= 1 && a < b && b <= highest) {
                for (long rel = a; rel <= b; ++rel) {
                    const int32_t uid = base.relToUid(int(rel));
                    if (uid != 0 && !tags.find(uid).present) tags.add(uid);
                }
            } else {
                showMessage(program.text(TextBadRange));
            }
        }
    }
    redraw();
}

void ReaderView::toggleTag() {
    const MsgHeader* h = model.current();
    if (!h) return;
    MarkedSet& tags = visit.tags();
    if (tags.find(h->number).present) tags.drop(h->number);
    else tags.add(h->number);
    redraw();
}

void ReaderView::fidoRenumber() {
    if (visit.area().format() != FormatFido) return;
    // renumber belongs to FidoBase and not to the general base pointer, so the cast must succeed
    // as well as the format test.
    auto* fido = dynamic_cast<FidoBase*>(visit.base.get());
    if (!fido) return;
    fido->renumber();
    // Renumbering can change the numbers of messages on screen, so they are loaded anew.
    refresh();
}

void ReaderView::findText() {
    // The prompt edits a copy, and the session's text changes only on confirmation; the cut keeps
    // it within the limit whatever the prompt returned.
    std::string text = session.searchText;
    if (askString(program.text(TextFindPrompt), text, int(ReaderSession::kSearchTextLimit),
                  inputHistory(HistoryFindText), HelpFindText))
        session.searchText = text.substr(0, ReaderSession::kSearchTextLimit);
    redraw();
}
