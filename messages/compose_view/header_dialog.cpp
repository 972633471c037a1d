/*
 * Lets the user edit a composition's names, addresses, subject and attribute boxes in one modal
 * box. The work is done on a copy that replaces the caller's composition only on accept. A helper
 * key ends the modal run with its own command; the loop then stores the fields, lets the helper
 * change the composition, loads the fields again and re-enters the same box. Helpers read and
 * write the composition and not the fields, so the store has to come before them and the load
 * after.
 */
#include "messages/compose_view/header_dialog.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "config/colour_slots.h"
#include "config/text_ids.h"
#include "foundation/text_utils.h"
#include "messages/compose/address_book.h"
#include "ui/text_pick.h"
#include "msgbase/control_lines.h"
#include "ui/colours.h"
#include "ui/control_group.h"
#include "ui/controls.h"
#include "ui/edit_field.h"
#include "ui/ptr_list.h"
#include "ui/screen.h"

namespace {

constexpr int kWidth = 80;
constexpr int kHeight = 24;
constexpr int kNameLength = int(kNameLimit);
constexpr int kAddressLength = 75;
constexpr int kSubjectLength = int(kSubjectLimit);
// Boxes 0 to 12 fill the left column, rows 7 to 19; box 13 starts the right column at row 7 again.
constexpr int kLeftBoxes = 13;
constexpr int kFirstBoxRow = 7;
constexpr int kAddressBookRows = 19;

// Commands of the dialog's own keys.
enum : int32_t { CommandAddressBook = 2001, CommandNodelist = 2002, CommandFileList = 2003, CommandRecipient = 2004 };

uint8_t attr(int slot) { return uint8_t(colourOf(slot)); }

// Zone, net and node all 0 mean no address and give an empty text. An address with just one or two
// of them 0 is still formatted.
std::string addressText(const FtnAddress& address) {
    return address.zone == 0 && address.net == 0 && address.node == 0 ? std::string() : formatAddressDomain(address);
}

// The recipient name: Enter looks the typed text up instead of only moving on.
class TRecipientField : public TEditField {
public:
    using TEditField::TEditField;
    // The key event is rewritten as a command and kept from the base class, whose own handling of
    // Enter would otherwise run before the lookup.
    void onEvent(UiEvent& event) override {
        if (focused() && event.isKey(keys::Enter)) {
            event.setCommand(CommandRecipient);
            return;
        }
        TEditField::onEvent(event);
    }
};

class HeaderDialog {
public:
    // The target area is looked up here, so targetArea must be checked before construction.
    // Composition, hooks and settings are held by reference and must outlive the dialog.
    HeaderDialog(ProgramContext& program, Composition& composition, const HeaderDialogHooks& hooks)
        : program_(program), settings_(program.settings()), c_(composition), hooks_(hooks),
          target_(program.area(size_t(composition.targetArea))) {
        for (const UserName& user : settings_.userNames) userNames_.addCopy(user.name.c_str());
        for (const FtnAddress& address : settings_.addresses) addresses_.addCopy(formatAddressDomain(address).c_str());
    }

    bool run(const HeaderDialogTitle& title) {
        // Centred, with one screen row left out of the height: 100 columns and 50 rows give x = 10
        // and y = (50 - 1 - 24) / 2 = 12. A smaller screen gives 0 and not a negative corner.
        const int x = std::max(0, (screenColumns() - kWidth) / 2);
        const int y = std::max(0, (screenRows() - 1 - kHeight) / 2);
        TModalBox box(TRect(x, y, x + kWidth - 1, y + kHeight - 1), attr(SlotReaderWindow), attr(SlotReaderBorder),
                      colourOf(SlotReaderFrameStyle) & 0xFF, 0);
        build(box, title);
        load();
        box.focus(toName_);
        box.draw();
        for (;;) {
            const int32_t result = box.run();
            if (result == CommandAccept) {
                store();
                return true;
            }
            if (result == CommandReject) return false;
            // Without this store the load below would put the old values back over what was typed
            // before the helper key.
            store();
            if (result == CommandRecipient) {
                lookUpRecipient();
                // The focus moves on whether or not the lookup found anyone, so Enter never holds
                // the user in the name field.
                box.focus(box.after(toName_));
            } else if (result == CommandAddressBook) {
                pickFromAddressBook();
            } else if (result == CommandNodelist) {
                browseNodelist();
            } else if (result == CommandFileList) {
                editFiles();
            }
            load();
            // The load can make the subject unreachable while it has the focus, for example when
            // files were added from there; the focus then goes to the next view.
            if (box.focused && !box.focused->selectable()) box.focus(box.after(box.focused));
            drawFields();
        }
    }

private:
    ProgramContext& program_;
    const Settings& settings_;
    Composition& c_;
    const HeaderDialogHooks& hooks_;
    const AreaDef& target_;
    // The sender fields get pointers to these two lists, which outlive the box because it is local
    // to run.
    TStringList userNames_{0, 4};
    TStringList addresses_{0, 4};

    // Null until build has run; load, store and drawFields use them unchecked.
    TEditField* fromName_ = nullptr;
    TEditField* fromAddress_ = nullptr;
    TEditField* toName_ = nullptr;
    TEditField* toAddress_ = nullptr;
    TEditField* subject_ = nullptr;
    std::array<TToggleBox*, kAttributeBoxes> boxes_{};

    void build(TModalBox& box, const HeaderDialogTitle& title) {
        const std::string numbers = program_.format(TextHeaderWriting, title.number, title.count, target_.tag);
        const std::string heading = " " + std::string(program_.text(TextHeaderMsg)) + " " + numbers + " ";
        box.insert(new TTextBox(TRect(2, 0, 2 + int(heading.size()) - 1, 0), heading.c_str(), SlotReaderTitle));
        const auto label = [&](int row, int text) {
            box.insert(new TTextBox(TRect(1, row, 5, row), program_.text(text), SlotReaderWindow));
        };
        label(1, TextFromLabel);
        fromName_ = box.add(new TEditField(TRect(7, 1, 35, 1), kNameLength, &userNames_));
        fromAddress_ = box.add(new TEditField(TRect(38, 1, 77, 1), kAddressLength, &addresses_));
        // The drop-downs offer what is configured, not what was typed.
        fromName_->noHistoryAdd = fromAddress_->noHistoryAdd = true;
        label(2, TextToLabel);
        toName_ = box.add(new TRecipientField(TRect(7, 2, 35, 2), kNameLength));
        toAddress_ = box.add(new TEditField(TRect(38, 2, 77, 2), kAddressLength));
        label(3, TextSubjectLabel);
        subject_ = box.add(new TEditField(TRect(7, 3, 77, 3), kSubjectLength));
        subject_->enterAccepts = true;
        for (int n = 0; n < kAttributeBoxes; ++n) {
            const bool left = n < kLeftBoxes;
            const int row = kFirstBoxRow + (left ? n : n - kLeftBoxes);
            const TRect rect = left ? TRect(3, row, 34, row) : TRect(37, row, 75, row);
            boxes_[size_t(n)] = box.add(new TToggleBox(rect, program_.text(TextAttributeBoxFirst + n)));
        }
        // The hint starts at row 15, which leaves the right column rows 7 to 14 for boxes: 8 there
        // and 13 on the left, so a 22nd box would overlap it.
        box.insert(new TTextBox(TRect(38, 15, 75, 19), program_.text(TextAttributeBoxHint), SlotReaderWindow));
        box.insert(new TKeyTrigger(addressBookKey(), CommandAddressBook));
        box.insert(new TKeyTrigger(nodelistKey(), CommandNodelist));
        box.insert(new TKeyTrigger(fileListKey(), CommandFileList));
    }

    void drawFields() {
        for (TView* v : std::initializer_list<TView*>{fromName_, fromAddress_, toName_, toAddress_, subject_}) v->draw();
        for (TToggleBox* b : boxes_) b->draw();
        if (toName_->owner && toName_->owner->focused) toName_->owner->focused->draw();
    }

    // The composition into the fields; the subject is only reachable while
    // there are no files (it is built from them when saving).
    void load() {
        fromName_->setText(c_.vars.fromName);
        fromAddress_->setText(c_.vars.fromAddress);
        toName_->setText(c_.vars.toName);
        toAddress_->setText(c_.vars.toAddress);
        subject_->setText(c_.vars.subject);
        // Box n stands for bit n: attributes of 5 check boxes 0 and 2.
        for (int n = 0; n < kAttributeBoxes; ++n) boxes_[size_t(n)]->setChecked((c_.attributes >> n) & 1u);
        // The option is set again as well as cleared, because the user can empty the file list
        // while the dialog is open.
        if (c_.files.empty()) subject_->options |= OptionSelectable;
        else subject_->options &= ~OptionSelectable;
    }

    void store() {
        c_.vars.fromName = fromName_->text();
        c_.vars.fromAddress = fromAddress_->text();
        const std::string before = c_.vars.toAddress;
        c_.vars.toName = toName_->text();
        c_.vars.toAddress = toAddress_->text();
        c_.vars.subject = subject_->text();
        uint32_t bits = 0;
        for (int n = 0; n < kAttributeBoxes; ++n)
            if (boxes_[size_t(n)]->isChecked()) bits |= 1u << n;
        // Bits that have no box on the dialog keep their value.
        c_.attributes = (c_.attributes & ~kAttributeBoxMask) | bits;
        // The sender is matched only when the recipient address changed, so a sender chosen by
        // hand survives later stores. The call comes last because it works on the values just
        // stored.
        if (c_.vars.toAddress != before) matchSenderToRecipient(c_, settings_, target_);
    }

    // The address change has to be compared here: after the following load the field equals the
    // composition, and store would see no difference.
    void usePicked(const Party& picked, bool withAddress) {
        c_.vars.toName = cutTo(picked.name, kNameLimit);
        if (!withAddress) return;
        const std::string before = c_.vars.toAddress;
        c_.vars.toAddress = cutTo(addressText(picked.address), size_t(kAddressLength));
        if (c_.vars.toAddress != before) matchSenderToRecipient(c_, settings_, target_);
    }

    void lookUpRecipient() {
        if (const AddressBookEntry* entry = findAddressBookEntry(settings_, c_.vars.toName))
            applyAddressBookEntry(c_, *entry, settings_, target_);
        // The address book comes first and may already have filled the address. The nodelist is
        // asked only if it is still empty, so a typed address is never replaced by it.
        if (!c_.vars.toAddress.empty() || !hooks_.lookupNode) return;
        Party picked;
        if (hooks_.lookupNode(c_.vars.toName, picked)) usePicked(picked, true);
    }

    void browseNodelist() {
        if (!hooks_.lookupNode) return;
        std::string search = c_.vars.toName;
        // A blank recipient name searches for the first configured user name instead.
        if (skipBlanks(search).empty() && !settings_.userNames.empty()) search = settings_.userNames.front().name;
        Party picked;
        // Outside a KindNet area just the name is taken and the address stays, unlike the lookup
        // on Enter, which takes both.
        if (hooks_.lookupNode(search, picked)) usePicked(picked, target_.kind() == KindNet);
    }

    void pickFromAddressBook() {
        const std::vector<AddressBookEntry>& book = settings_.addressBook;
        if (book.empty()) return;
        std::vector<std::string> rows;
        for (const AddressBookEntry& entry : book) rows.push_back(addressBookRow(entry, settings_));
        const int x = std::max(0, (screenColumns() - 74) / 2);
        const int chosen = pickFromTexts(rows, x, 2, 74, kAddressBookRows, 0);
        // The rows were built in the order of the book, so the chosen row is also the index of the
        // entry; a negative one means none was chosen.
        if (chosen >= 0) applyAddressBookEntry(c_, book[size_t(chosen)], settings_, target_);
    }

    void editFiles() {
        if (!hooks_.editFileList) return;
        const int kind = hooks_.editFileList(c_.attributes, c_);
        // Backing out leaves the kind and the attributes alone.
        if (kind == FileListNone) return;
        c_.fileKind = c_.files.empty() ? FileListNone : kind;
        if (c_.files.empty()) return;
        const uint32_t on = kind == FileListRequest ? AttrFileRequest : AttrFileAttach;
        const uint32_t off = kind == FileListRequest ? AttrFileAttach : AttrFileRequest;
        // Request and attach exclude each other: the bit of the list's kind is set and the other
        // one cleared.
        c_.attributes = (c_.attributes | on) & ~off;
    }
};

}  // namespace

KeyCode addressBookKey() { return ctrlCodeOf('M'); }
KeyCode nodelistKey() { return namedKeyCode("F10", KindShift); }
KeyCode fileListKey() { return ctrlCodeOf('A'); }

bool headerDialog(ProgramContext& program, Composition& composition, const HeaderDialogTitle& title,
                  const HeaderDialogHooks& hooks) {
    // A target outside the area list gives false, as Esc does. The check must stay ahead of the
    // HeaderDialog constructor.
    if (composition.targetArea < 0 || size_t(composition.targetArea) >= program.config.areas.size()) return false;
    Composition working = composition;
    HeaderDialog dialog(program, working, hooks);
    if (!dialog.run(title)) return false;
    composition = std::move(working);
    return true;
}
