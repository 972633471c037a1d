#pragma once
// The "@" tokens of a template line: "@@", "@position", "@just(...)" fields,
// the value tokens (sender, recipient, answered message, origin, tear line,
// ...) and the two that stand for whole line lists, "@quote" and "@message".

#include <optional>
#include <string>
#include <string_view>

#include "messages/compose/template_vars.h"

// One template line after its tokens were replaced.
struct ExpandedLine {
    std::string text;
    bool cursor = false;   // it held "@position" (removed from the text)
    bool quote = false;    // it held "@quote": the line stands for the quoted text
    bool message = false;  // it held "@message": the line stands for the forwarded text
};

// Replaces the "@just" fields first, then every other token, scanning the
// line once from left to right: inserted values are never scanned again, so
// a name or subject that happens to hold an "@" token stays as it is. "@@"
// is one literal "@" for both passes; a name that is not a token stays.
ExpandedLine expandTemplateLine(std::string_view line, const TemplateVars& vars);

// True when the line holds the token (name without '@', compared without
// case) outside an "@@" pair.
bool holdsToken(std::string_view line, std::string_view name);

// The recipient's name in a gated e-mail address: the text in the first pair
// of parentheses ("joe@host (Joe Bloggs)"), or else the text before a '<'
// that a '>' follows ("\"Joe Bloggs\" <joe@host>"), without the blanks and
// double quotes around it. Nothing when the address has neither form, or
// the form holds no name.
std::optional<std::string> gatedRecipientName(std::string_view replyAddress);
