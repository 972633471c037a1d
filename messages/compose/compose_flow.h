#pragma once
// Writing a new message from a reader command to the bases: the composition
// worked out, the header dialog, the starting text (template, quote, robot
// message), the editor passes and saving, then KILLNETREPLY. Everything the
// user sees comes in through ComposeInteraction, so the flow itself draws
// nothing.

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "messages/compose/composition.h"
#include "messages/compose/save_context.h"

// What the EDITMENU menu and the editor driver answer.
enum ComposeChoice : int {
    ChoiceLeave = 0,            // EDITMENU left: back to the header dialog
    ChoiceEditInternal = 100,
    ChoiceEditExternal = 101,
    ChoiceAbort = 108,
};
enum ComposeEditResult : int {
    EditResultAbandoned = 0,
    EditResultSaved = 1,
    EditResultHeader = 102,  // the header dialog again, then the save menu
    EditResultOrigin = 105,  // pick an origin, then the save menu
    EditResultSave = 107,
};

class ComposeInteraction {
public:
    virtual ~ComposeInteraction() = default;
    // Forwards and moves: the area written to from the area list, `preselected`
    // chosen at first; -1 cancels.
    virtual int pickArea(int preselected) { return preselected; }
    // The header dialog on the composition; false: cancelled.
    virtual bool headerDialog(Composition& composition, bool isNew) = 0;
    // The EDITMENU menu: a ComposeChoice.
    virtual int editMenu(Composition& /*composition*/) { return ChoiceEditInternal; }
    // A yes/no question by language text.
    virtual bool confirm(int textNumber) = 0;
    // One run of the editor driver: a ComposeEditResult.
    virtual int runEditor(Composition& composition, const MsgHeader& header, EditLines& lines, size_t& startLine,
                          bool useExternal, bool askFirst) = 0;
    // An origin for the area (EditResultOrigin); nothing: unchanged.
    virtual std::optional<std::string> pickOrigin(const AreaDef& /*area*/) { return std::nullopt; }
};

// The command and what it answers.
struct ComposeRequest {
    int currentArea = -1;
    MsgBase* base = nullptr;            // the open base of the current area
    const MsgHeader* answered = nullptr;  // the message on screen, or none
    std::string shownArea;              // the tag of its AREA line
    TextLines body;                     // its text, for the kinds that quote or forward
    uint32_t kinds = 0;
    int fileKind = FileListNone;
    std::vector<FileEntry> files;
};

struct ComposeEnvironment {
    SaveContext& save;
    ComposeInteraction& interaction;
    std::mt19937& random;
    time_t now = 0;  // 0: the clock
};

enum class ComposeOutcome { Cancelled, Empty, Saved, Failed };

// Step one of composing: the composition before the header dialog, with the
// quoted or forwarded text ready for the template. Nothing when the area pick
// of a forward or move was cancelled.
struct PreparedComposition {
    Composition composition;
    EditLines quoted;
    EditLines forwarded;
};
std::optional<PreparedComposition> prepareComposition(ComposeEnvironment& env, const ComposeRequest& request);

// The whole flow; the outcome tells the reader whether anything was written.
ComposeOutcome compose(ComposeEnvironment& env, const ComposeRequest& request);

// The header of the message being written, from the composition's fields.
void fillHeaderFromComposition(const Composition& composition, const AreaDef& target, MsgHeader& header);

// Writes the origin into the last " * Origin:" line, keeping the text of its
// last parentheses; false when the text has no origin line.
bool replaceOriginText(EditLines& lines, const std::string& origin);
