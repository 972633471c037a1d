/*
 * Expands one template line in two passes that share one token table. The first pass cuts the line
 * into pieces, turning each complete "@just" construct into a finished, padded field and leaving
 * the rest as raw text. The second pass scans only the raw pieces, so the contents of a finished
 * field are never taken for tokens. Values come from the record the caller passes in, and nothing
 * is kept between calls. The recipient tokens also draw on the gated address parser at the end,
 * which callers can use on its own.
 */
#include "messages/compose/template_tokens.h"

#include <algorithm>
#include <array>
#include <vector>

#include "foundation/ftn_address.h"
#include "foundation/program_name.h"
#include "foundation/text_utils.h"

namespace {

// Each value has one entry in the name table below. Quote and Message have no text of their own:
// they only raise flags in the expanded line.
enum class Token {
    CurrentDate, CurrentTime, AreaDescription, AreaTag, Subject, FromAddress,
    FromFirstName, FromLastName, FromName,
    AnsweredToAddress, AnsweredToFirstName, AnsweredToLastName, AnsweredTo,
    AnsweredDate, AnsweredTime, AnsweredAreaDescription, AnsweredAreaTag, AnsweredSubject,
    AnsweredFromAddress, AnsweredFromFirstName, AnsweredFromLastName, AnsweredFrom,
    ToAddress, ToFirstName, ToLastName, ToName,
    LongPid, Pid, Origin, Os2Slash, Version, Tagline,
    Quote, Message,
};

struct TokenName {
    std::string_view name;  // without the '@'
    Token token;
};

// Looked up in this order, each by its own length, so the first name that
// the text after an '@' starts with wins.
constexpr std::array<TokenName, 34> kTokens{{
    {"cdate", Token::CurrentDate},
    {"ctime", Token::CurrentTime},
    {"cdesc", Token::AreaDescription},
    {"cecho", Token::AreaTag},
    {"subject", Token::Subject},
    {"caddr", Token::FromAddress},
    {"cfname", Token::FromFirstName},
    {"clname", Token::FromLastName},
    {"cname", Token::FromName},
    {"daddr", Token::AnsweredToAddress},
    {"dfname", Token::AnsweredToFirstName},
    {"dlname", Token::AnsweredToLastName},
    {"dname", Token::AnsweredTo},
    {"odate", Token::AnsweredDate},
    {"otime", Token::AnsweredTime},
    {"odesc", Token::AnsweredAreaDescription},
    {"oecho", Token::AnsweredAreaTag},
    {"osubject", Token::AnsweredSubject},
    {"oaddr", Token::AnsweredFromAddress},
    {"ofname", Token::AnsweredFromFirstName},
    {"olname", Token::AnsweredFromLastName},
    {"oname", Token::AnsweredFrom},
    {"taddr", Token::ToAddress},
    {"tfname", Token::ToFirstName},
    {"tlname", Token::ToLastName},
    {"tname", Token::ToName},
    {"longpid", Token::LongPid},
    {"pid", Token::Pid},
    {"origin", Token::Origin},
    {"os2slash", Token::Os2Slash},
    {"version", Token::Version},
    {"tagline", Token::Tagline},
    {"quote", Token::Quote},
    {"message", Token::Message},
}};

// Kept out of the token table because neither has a value to insert. A "@just" field that names
// "position" is therefore an unknown token.
constexpr std::string_view kPosition = "position";
constexpr std::string_view kJust = "just";
constexpr size_t kJustWidthLimit = 255;

// The size test comes first, so a text shorter than the prefix is a mismatch and not a partial
// comparison.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equalsNoCase(text.substr(0, prefix.size()), prefix);
}

// The token whose name the text (after an '@') starts with.
const TokenName* tokenAt(std::string_view text) {
    // No word boundary is needed after the name: "@originally" gives the origin followed by
    // "ally".
    for (const TokenName& t : kTokens)
        if (startsWithNoCase(text, t.name)) return &t;
    return nullptr;
}

// A one-word name has no last word; the word itself is the best stand-in.
std::string lastWordOf(std::string_view name) { return lastWord(name).value_or(firstWord(name)); }

// The recipient's name for the recipient tokens: for gated mail the name in
// the reply address, or the whole address when it names nobody.
std::string recipientName(const TemplateVars& v, bool& wholeAddress) {
    wholeAddress = false;
    // An empty reply address means the mail is not gated. Otherwise "joe@host (Joe Bloggs)" gives
    // "Joe Bloggs", while a bare "joe@host" is returned whole with the flag set.
    if (v.replyAddress.empty()) return v.toName;
    if (auto name = gatedRecipientName(v.replyAddress)) return *name;
    wholeAddress = true;
    return v.replyAddress;
}

// A whole address is not split into words: for a bare "joe@host" the first name, last name and
// full name tokens all give "joe@host".
std::string recipientToken(const TemplateVars& v, Token token) {
    bool wholeAddress = false;
    std::string name = recipientName(v, wholeAddress);
    if (wholeAddress || token == Token::ToName) return name;
    return token == Token::ToFirstName ? firstWord(name) : lastWordOf(name);
}

// Only the sender's own address takes this way through parsing and formatting; the other address
// tokens insert the text of the record unchanged.
std::string addressWithoutDomain(const std::string& text) {
    return formatAddress(parseFullAddress(text, FtnAddress{}));
}

// Serves both passes. Quote and Message do not get here, since the "@just" parser refuses them and
// the token pass handles them itself; the empty result covers them all the same. With no default
// label, a compiler that checks enum switches can report a token added without a case.
std::string valueOf(Token token, const TemplateVars& v) {
    switch (token) {
        case Token::CurrentDate: return v.currentDate;
        case Token::CurrentTime: return v.currentTime;
        case Token::AreaDescription: return v.areaDescription;
        case Token::AreaTag: return v.areaTag;
        case Token::Subject: return v.subject;
        case Token::FromAddress: return addressWithoutDomain(v.fromAddress);
        case Token::FromFirstName: return firstWord(v.fromName);
        case Token::FromLastName: return lastWordOf(v.fromName);
        case Token::FromName: return v.fromName;
        case Token::AnsweredToAddress: return v.answeredToAddress;
        case Token::AnsweredToFirstName: return firstWord(v.answeredTo);
        case Token::AnsweredToLastName: return lastWordOf(v.answeredTo);
        case Token::AnsweredTo: return v.answeredTo;
        case Token::AnsweredDate: return v.answeredDate;
        case Token::AnsweredTime: return v.answeredTime;
        case Token::AnsweredAreaDescription: return v.answeredAreaDescription;
        case Token::AnsweredAreaTag: return v.answeredAreaTag;
        case Token::AnsweredSubject: return v.answeredSubject;
        case Token::AnsweredFromAddress: return v.answeredFromAddress;
        case Token::AnsweredFromFirstName: return firstWord(v.answeredFrom);
        case Token::AnsweredFromLastName: return lastWordOf(v.answeredFrom);
        case Token::AnsweredFrom: return v.answeredFrom;
        case Token::ToAddress: return v.toAddress;
        case Token::ToFirstName:
        case Token::ToLastName:
        case Token::ToName: return recipientToken(v, token);
        case Token::LongPid: return v.tearline;
        case Token::Pid: return kShortProductId;
        case Token::Origin: return v.origin;
        case Token::Os2Slash: return "/2";
        case Token::Version: return kProgramVersion;
        case Token::Tagline: return v.tagline;
        case Token::Quote:
        case Token::Message: break;
    }
    return {};
}

// A run of the line after the "@just" pass: template text still to be
// scanned for tokens, or a finished field that must stay as it is.
struct Piece {
    std::string text;
    bool finished = false;
};

bool isJustSeparator(char c) { return c == ' ' || c == '\t' || c == ','; }

size_t skipJustSeparators(std::string_view line, size_t at) {
    while (at < line.size() && isJustSeparator(line[at])) ++at;
    return at;
}

// The result tells the caller how much text to pass over: just the "@just" word for NotConstruct,
// the rest of the line for Incomplete, and everything up to the closing parenthesis for the other
// two.
enum class JustParse { NotConstruct, Incomplete, UnknownToken, Field };

struct JustField {
    JustParse result = JustParse::NotConstruct;
    // Set only once the closing parenthesis is found, so it is valid for UnknownToken and Field
    // alone.
    size_t end = 0;     // one past the closing ')'
    std::string field;  // the padded value
};

// "@just(name side width 'c')" starting at `at` (the '@'); the parts may be
// separated by blanks or commas, the name may carry its '@'.
JustField parseJust(std::string_view line, size_t at, const TemplateVars& vars) {
    JustField out;
    const size_t open = at + 1 + kJust.size();
    // The parenthesis must follow "@just" directly. Any later ')' is enough at this point; the one
    // that really closes the field is looked for after the pad character.
    if (open >= line.size() || line[open] != '(' || line.find(')', open + 1) == std::string_view::npos) return out;
    out.result = JustParse::Incomplete;

    std::string_view words[3];
    size_t p = open + 1;
    for (std::string_view& word : words) {
        p = skipJustSeparators(line, p);
        const size_t start = p;
        while (p < line.size() && !isJustSeparator(line[p]) && line[p] != ')') ++p;
        // A ')' also ends a word, so "@just(cname)" finds no second word and stays Incomplete.
        if (p == start) return out;
        word = line.substr(start, p - start);
    }
    p = skipJustSeparators(line, p);
    // The bound covers all three characters of the quoted pad before they are read.
    if (p + 2 >= line.size() || line[p] != '\'' || line[p + 2] != '\'') return out;
    const char pad = line[p + 1];
    // The search starts after the closing quote, so ')' itself can serve as the pad character.
    const size_t close = line.find(')', p + 3);
    if (close == std::string_view::npos) return out;
    out.end = close + 1;

    std::string_view name = words[0];
    if (!name.empty() && name.front() == '@') name.remove_prefix(1);
    // Here the whole name must match, unlike the prefix match of the token pass: "cnamex" is
    // unknown and does not become "cname" plus "x".
    const auto known = std::find_if(kTokens.begin(), kTokens.end(), [&](const TokenName& t) {
        return equalsNoCase(t.name, name) && t.token != Token::Quote && t.token != Token::Message;
    });
    if (known == kTokens.end()) {
        out.result = JustParse::UnknownToken;
        return out;
    }
    // Limits how long a field a template can ask for: a width of 300 becomes 255, and a negative
    // one becomes 0, which gives an empty field.
    const long width = std::clamp(parseLong(words[2]), 0L, long(kJustWidthLimit));
    // A value wider than the field is cut to it: the field keeps its width.
    std::string value = cutTo(valueOf(known->token, vars), size_t(width));
    out.field.assign(size_t(width), pad);
    // Any side word other than "right" means left. With "Joe", width 10 and pad '.', "right" gives
    // column 7 and ".......Joe", and "left" gives "Joe.......". The subtraction relies on the cut
    // above, as a longer value would make it wrap.
    const size_t column = equalsNoCase(words[1], "right") ? out.field.size() - value.size() : 0;
    out.field.replace(column, value.size(), value);
    out.result = JustParse::Field;
    return out;
}

std::vector<Piece> replaceJustFields(std::string_view line, const TemplateVars& vars) {
    // The last piece is always an unfinished one, so plain text can be appended to it without
    // touching a finished field. That is why each field is followed by a new empty piece.
    std::vector<Piece> pieces(1);
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c != '@' || i + 1 >= line.size()) {
            pieces.back().text += c;
            ++i;
        } else if (line[i + 1] == '@') {
            pieces.back().text += "@@";  // the token pass makes it one '@'
            i += 2;
        } else if (!startsWithNoCase(line.substr(i + 1), kJust)) {
            pieces.back().text += c;
            ++i;
        } else {
            const JustField just = parseJust(line, i, vars);
            if (just.result == JustParse::Incomplete) {
                // The rest of the line is not searched for further fields, but the token pass
                // still replaces the tokens in it.
                pieces.back().text += line.substr(i);
                break;
            }
            if (just.result == JustParse::Field) {
                pieces.push_back(Piece{just.field, true});
                pieces.push_back(Piece{});
                i = just.end;
            } else {
                // Not a field after all: the text stays for the token pass.
                const size_t end = just.result == JustParse::UnknownToken ? just.end : i + 1 + kJust.size();
                // After a NotConstruct only "@just" is copied, so in "@just @just(...)" the second
                // one is still tried as a field.
                pieces.back().text += line.substr(i, end - i);
                i = end;
            }
        }
    }
    return pieces;
}

// Adds to what earlier pieces left in the result; the flags are only ever set here, so one token
// in one piece is enough for the whole line.
void replaceTokens(std::string_view text, const TemplateVars& vars, ExpandedLine& out) {
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '@' || i + 1 >= text.size()) {
            out.text += text[i++];
            continue;
        }
        const std::string_view rest = text.substr(i + 1);
        // Tested before the names, so "@@cname" comes out as the literal text "@cname".
        if (rest.front() == '@') {
            out.text += '@';
            i += 2;
        } else if (startsWithNoCase(rest, kPosition)) {
            out.cursor = true;
            i += 1 + kPosition.size();
        } else if (const TokenName* t = tokenAt(rest)) {
            if (t->token == Token::Quote) out.quote = true;
            else if (t->token == Token::Message) out.message = true;
            else out.text += valueOf(t->token, vars);
            i += 1 + t->name.size();
        } else {
            // Only the '@' is consumed; the name behind it follows as ordinary characters, which
            // leaves "@foo" as it was.
            out.text += '@';
            ++i;
        }
    }
}

}  // namespace

ExpandedLine expandTemplateLine(std::string_view line, const TemplateVars& vars) {
    ExpandedLine out;
    // Pieces are joined in line order: with the sender "Joe", "@just(cname left 5 '.')-@cname"
    // becomes "Joe..-Joe".
    for (const Piece& piece : replaceJustFields(line, vars)) {
        if (piece.finished) out.text += piece.text;
        else replaceTokens(piece.text, vars, out);
    }
    return out;
}

bool holdsToken(std::string_view line, std::string_view name) {
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        if (line[i] != '@') continue;
        // Steps over both characters of a pair, so "@@quote" does not hold the token while
        // "@@@quote" does.
        if (line[i + 1] == '@') ++i;
        else if (startsWithNoCase(line.substr(i + 1), name)) return true;
    }
    return false;
}

std::optional<std::string> gatedRecipientName(std::string_view address) {
    std::optional<std::string_view> form;
    const size_t open = address.find('(');
    if (open != std::string_view::npos) {
        const size_t close = address.find(')', open + 1);
        // An empty pair of parentheses still counts as the form found, so the '<' form is not
        // tried and the result is nothing. An unclosed '(' does fall through to it.
        if (close != std::string_view::npos) form = address.substr(open + 1, close - open - 1);
    }
    if (!form) {
        const size_t angle = address.find('<');
        if (angle != std::string_view::npos && address.find('>', angle + 1) != std::string_view::npos)
            form = address.substr(0, angle);
    }
    if (!form) return std::nullopt;
    std::string_view name = trimRightView(skipBlanks(*form));
    if (!name.empty() && name.front() == '"') name.remove_prefix(1);
    if (!name.empty() && name.back() == '"') name.remove_suffix(1);
    // Trimmed a second time because blanks may also stand inside the quotes, as in "\" Joe Bloggs
    // \"".
    name = trimRightView(skipBlanks(name));
    if (name.empty()) return std::nullopt;
    return std::string(name);
}
