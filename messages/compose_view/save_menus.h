#pragma once
// What saving asks of the user, on the screen: the carbon-copy and crosspost
// menus, the area picked for a ">" crosspost entry, and the wait box while
// the copies are written (a key pressed meanwhile stops before the next copy).

#include <functional>

#include "messages/compose/save_context.h"
#include "screens/program_context.h"

class ScreenSaveInteraction : public SaveInteraction {
public:
    // pickArea: the area list as a pick list (an index, -1 for none); unset,
    // a ">" entry adds nothing.
    explicit ScreenSaveInteraction(ProgramContext& program, std::function<int()> pickArea = {})
        : program_(program), pickArea_(std::move(pickArea)) {}

    int chooseCcMode() override;
    int chooseCrosspostMode() override;
    int pickArea() override { return pickArea_ ? pickArea_() : -1; }
    void busy(bool on) override;
    bool stopRequested() override;

private:
    ProgramContext& program_;
    std::function<int()> pickArea_;
};
