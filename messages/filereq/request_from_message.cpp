/*
 * Turns the file names found in the message on screen into a file request: the extracted
 * candidates are offered for editing, and the entries left in the list are composed as a reply.
 */
#include "messages/filereq/request_from_message.h"

#include "messages/filereq/file_list_windows.h"
#include "messages/filereq/request_candidates.h"
#include "ui/events.h"

ComposeOutcome requestFromMessage(AreaVisit& visit, const MsgHeader& current, ComposeEnvironment& env) {
    ProgramContext& program = visit.program;
    std::vector<FileEntry> requests;
    int code;
    {
        std::vector<std::string> candidates = requestCandidates(current.bodyLines, program.settings().frqExtensions);
        code = editRequestList(program, candidates, requests);
    }
    if (code == CommandReject || requests.empty()) return ComposeOutcome::Cancelled;
    ComposeRequest request;
    request.currentArea = int(visit.areaIndex);
    request.base = visit.base.get();
    // Just the address is stored, so current has to stay alive until compose returns.
    request.answered = &current;
    request.shownArea = areaSettingsOf(visit.area(), program.settings()).freqTo;
    request.kinds = ComposeReply | ComposeMoved;
    request.fileKind = FileListRequest;
    request.files = std::move(requests);
    return compose(env, request);
}
