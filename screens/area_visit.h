#pragma once
// The area visit: the message list and the reader alternate on one open
// message base by their return codes (VisitReader, VisitList, VisitReplyTree;
// VisitAreaList back to the area list, VisitQuit).
//
// The reader lives above this library, so the visit calls it through a
// function the program installs (ReaderRunner). The reader gets the visit's
// state and may move to another area: it then stores the old area's last-read
// number (setLastRead on the old base), closes and replaces `base` with the
// new area's open base, and sets `areaIndex` (and program.currentArea) to the
// new area. The visit notices the change and rebuilds the message list on the
// new base.

#include <cstddef>
#include <functional>
#include <memory>

#include "msgbase/marked_set.h"
#include "msgbase/msg_base.h"
#include "screens/program_context.h"
#include "ui/events.h"

// Return codes of the browsing loops.
enum VisitCode : int {
    VisitFailed = 0,      // the area's base did not open
    VisitAreaList = CommandAreaList,  // back to the area list
    VisitReader = CommandOpenReader,
    VisitList = CommandOpenList,
    VisitReplyTree = CommandOpenReplyTree,
    VisitQuit = CommandQuit,
};

struct AreaVisit {
    AreaVisit(ProgramContext& program, size_t areaIndex) : program(program), areaIndex(areaIndex) {}

    ProgramContext& program;
    size_t areaIndex;               // the visited area's index in the area table
    std::unique_ptr<MsgBase> base;  // open; the reader may replace it when it switches areas

    AreaDef& area() { return program.area(areaIndex); }
    // The area's tag set (marked messages); it outlives the visit.
    MarkedSet& tags() { return program.tagsOf(areaIndex); }
};

enum ReaderMode : int {
    ReaderNormal = 0,         // the user reads; returns VisitAreaList, VisitList, VisitReplyTree or VisitQuit
    ReaderSingleCommand = 1,  // performs the pending steps of the started binding and returns
};

// Runs the reader on visit.area()'s current message (its lastRead field, the
// relative number of the current message); returns its exit code.
using ReaderRunner = std::function<int(AreaVisit& visit, ReaderMode mode)>;

// The area visit for the top loop: VisitReader, VisitList or VisitReplyTree.
// Returns the code that ended the visit: VisitAreaList, VisitQuit, or
// VisitFailed when the area's base did not open (the failure has been shown). Without a reader, VisitReader returns to the list.
int visitArea(ProgramContext& program, size_t areaIndex, int code, const ReaderRunner& reader);
