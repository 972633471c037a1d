#pragma once
// Attachments and external programs on the screen: starting programs with the
// terminal handed over, the shell, the user's commands with the message's
// values, deleting files, the write-mode question, the import menu and export
// of the editor, and decoding files from a message in the reader.

#include <cstdint>
#include <string>
#include <vector>

#include "messages/attach/external_command.h"
#include "messages/attach/message_parameters.h"
#include "messages/editor/editor_view.h"
#include "screens/area_visit.h"
#include "screens/program_context.h"

// The PROMPT entry a program started from here gets ("PROMPT=...", prepared at
// start-up); empty leaves PROMPT as it is.
void setShellPrompt(std::string promptEntry);

// Runs argv with the run flags: the screen is saved, the terminal handed over
// (cleared first with CLS), the program run without a shell, the failure or
// the pause shown, and the screen taken back and drawn again. True when the
// program started.
bool runProgram(const std::vector<std::string>& argv, uint32_t flags);

// A command line with its leading switches: the line is split into the
// program and its arguments first, then each argument is expanded on its own,
// so that a value taken from a message stays one argument whatever it holds.
bool runCommand(ProgramContext& program, const std::string& commandLine, const MessageParameters& values);

// The command shell with the default run flags.
bool runShell();

// The message's values for "[oname]" and the rest; "[param]" asked with the
// parameter prompt, "[file]" the body (without control lines) written to
// EDITFILENAME. header, area and body may be null (body: the header's own).
MessageParameters messageParameters(ProgramContext& program, const AreaDef* area, const MsgHeader* header,
                                    const EditLines* body = nullptr);

// Removes each file named by the binding's parameters, or one asked for,
// each name expanded first. No question.
void deleteFiles(ProgramContext& program, const MessageParameters& values);

// The binding's parameters of the command running now, or one asked
// (promptText); empty when cancelled.
std::vector<std::string> commandParameters(ProgramContext& program, int promptText, int helpTopic);

enum class WriteMode { Cancel, New, Append };
// New without a question when the file does not exist; else the menu of
// overwrite, append and cancel.
WriteMode askWriteMode(ProgramContext& program, const std::string& file);

// The three shared commands of every screen: the shell, the user's command
// (with the values of the message, when there is one) and deleting files.
// False for other commands.
bool runProgramCommand(ProgramContext& program, int shellCommand, int runCommandId, int deleteCommand, int command,
                       const MessageParameters& values);

struct ReaderServices;
// The reader's READdecode, READdosshell, READrunexternal and READfiledelete,
// and the same three program commands for the area list and the message
// list; other commands go on to the services installed before.
void installAttachmentServices(ReaderServices& reader, ProgramContext& program);
