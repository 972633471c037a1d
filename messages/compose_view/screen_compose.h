#pragma once
// Composing on the screen: the area picked from the area list, the header
// dialog, the EDITMENU menu with its choice lists of tagline, tear line and
// origin, the yes/no questions and the editor driver, for one composition or
// one change of a message.

#include <memory>
#include <optional>

#include "messages/compose/compose_flow.h"
#include "messages/compose_view/header_dialog.h"
#include "messages/editor/editor_view.h"

// The EDITMENU entries that are not ComposeChoice values.
enum EditMenuEntry : int {
    EditMenuTagline = 103,
    EditMenuTearline = 104,
    EditMenuOrigin = 105,
    EditMenuTemplate = 106,
};

class ScreenComposeInteraction : public ComposeInteraction {
public:
    // currentBase: the open base of the area read (may be null); the base of
    // another target area is opened while the composition needs it.
    ScreenComposeInteraction(ProgramContext& program, EditorSession& editors, const HeaderDialogHooks& hooks,
                             int currentArea, MsgBase* currentBase);
    ~ScreenComposeInteraction() override;

    int pickArea(int preselected) override;
    bool headerDialog(Composition& composition, bool isNew) override;
    int editMenu(Composition& composition) override;
    bool confirm(int textNumber) override;
    int runEditor(Composition& composition, const MsgHeader& header, EditLines& lines, size_t& startLine,
                  bool useExternal, bool askFirst) override;
    std::optional<std::string> pickOrigin(const AreaDef& area) override;

    // A change of a stored message: the dialog's title shows its number and
    // the area's count, and the menu and the editor offer what a change allows.
    void changing(int32_t number, int32_t count) { changeTitle_ = HeaderDialogTitle{number, count}; }

private:
    ProgramContext& program_;
    EditorSession& editors_;
    const HeaderDialogHooks& hooks_;
    int currentArea_;
    MsgBase* currentBase_;
    std::unique_ptr<MsgBase> otherBase_;
    int otherArea_ = -1;
    std::optional<HeaderDialogTitle> changeTitle_;

    // The open base of an area (the current one, or another opened for the
    // composition); null when it does not open.
    MsgBase* baseOf(int areaIndex);
    // The composing form of a choice list: the text chosen for this message.
    std::optional<std::string> chooseText(int kind, const AreaDef& area);
    void changeTemplate(const AreaDef& area);
};
