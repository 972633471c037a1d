// The compose flow from a reader command to the base: quoted replies with
// their template, robot messages, comments, gated replies, the editor's
// detours back to the header and the origin, cancelling and KILLNETREPLY.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "messages/compose/compose_flow.h"
#include "messages/text/message_body.h"
#include "tests/messages_save/save_world.h"

namespace {

using save_test::SaveWorld;
using save_test::Stored;

// Template behind the compositions that use one. The @quoted and @comment lines serve those two
// kinds of reply, @net and @echo choose the ending by area kind, and @position marks where the
// editor starts. A message to a robot bypasses it, as the AreaFix test shows.
constexpr const char* kTemplate =
    "@quoted@odate @otime, @oname wrote to @dname:\n"
    "Hello @tfname.\n"
    "\n"
    "@quoted@quote\n"
    "@comment@quote\n"
    "@position\n"
    "\n"
    "@net--- @longpid\n"
    "@echo--- @longpid\n"
    "@echo * Origin: @origin (@caddr)\n";

// Stands in for the screen: the fields in the first group are set before a run and decide the
// answers, those in the second record what the flow asked and handed over. One object can serve
// several dialogs and editor runs of the same composition.
class ScriptedCompose : public ComposeInteraction {
public:
    // The default of -2 accepts the preselected area. Anything from -1 up is returned as it is, so
    // a test can also answer with -1.
    int pickArea(int preselected) override { return picked < -1 ? preselected : picked; }
    bool headerDialog(Composition& c, bool) override {
        ++dialogs;
        // Copied before editHeader runs, so seen holds what the flow proposed and not what the
        // script then typed. After a second dialog it holds the later proposal.
        seen = c;
        if (editHeader) editHeader(c);
        return acceptDialog;
    }
    int editMenu(Composition&) override { return menuChoice; }
    bool confirm(int number) override {
        asked.push_back(number);
        return answerYes;
    }
    int runEditor(Composition&, const MsgHeader&, EditLines& lines, size_t& startLine, bool, bool) override {
        editorStart = startLine;
        // Cleared on every run and filled before anything is typed, so after a detour it describes
        // the latest editor start.
        startText.clear();
        for (const EditLine& l : lines) startText.push_back(l.text);
        if (typeLine) {
            auto at = lines.begin();
            // startLine counts from 1 and the new line goes in front of it: with startLine 3 the
            // iterator moves two lines on. The clamp keeps a start beyond the text at its end; a
            // start of 0 would wrap around and land there too.
            std::advance(at, std::min(startLine - 1, lines.size()));
            lines.insert(at, makeEditLine(*typeLine));
        }
        // Replaces the whole text, the typed line included, with one line of blanks. The flow thus
        // has to judge emptiness by content and not by the number of lines.
        if (clearText) lines.assign(1, makeEditLine("   \n"));
        // Scripted results are used up from the front, one for each editor run. Once they are gone
        // the editor reports a save, so a flow that comes back again does not loop for ever.
        const int result = results.empty() ? EditResultSaved : results.front();
        if (!results.empty()) results.erase(results.begin());
        return result;
    }
    std::optional<std::string> pickOrigin(const AreaDef&) override { return origin; }

    int picked = -2;  // below -1: the preselected area
    bool acceptDialog = true;
    std::function<void(Composition&)> editHeader;
    int menuChoice = ChoiceEditInternal;
    bool answerYes = true;
    std::optional<std::string> typeLine = std::string("My answer.\n");
    bool clearText = false;
    std::vector<int> results;
    std::optional<std::string> origin;

    int dialogs = 0;
    Composition seen;
    std::vector<int> asked;
    size_t editorStart = 0;
    std::vector<std::string> startText;
};

// A save world with the scripted screen and a compose environment on top. env is built from screen
// and random, so it has to stay declared after them. The fixed seed and time keep runs repeatable.
struct FlowWorld : SaveWorld {
    ScriptedCompose screen;
    std::mt19937 random{5};
    ComposeEnvironment env{context, screen, random, 946782245};

    FlowWorld() {
        config.settings.defaultSettings.templateFile = dir.write("lectrn.tpl", kTemplate);
        config.settings.defaultSettings.tearlines = {TextSource{"Lectern test", TextSource::Literal}};
    }

    // A message written by someone else, read back as the reader holds it.
    MsgHeader postForeign(int area, const std::string& from, const std::string& to, FtnAddress orig,
                          FtnAddress dest, const std::string& subject, std::vector<const char*> body) {
        // Posts through the save code and not through compose, so the answered message exists in
        // the base without touching the script's records.
        SaveMessage m = message(area, to, dest);
        m.header.from = from;
        m.header.orig = orig;
        m.header.subject = subject;
        TextLines text;
        for (const char* line : body) text.push_back(TextLine{line});
        EXPECT_EQ(save(m, text).written, 1);
        auto base = open(area);
        // The message just saved is the last one, so the count is also its position.
        EXPECT_EQ(base->select(base->count()), 1);
        EXPECT_EQ(base->read(ReadText), 1);
        // A copy, because the base is closed when this function returns while the caller goes on
        // using the header.
        MsgHeader h = base->header;
        base->closeMessage();
        std::string shownArea;
        // The parameter hides the member function of the same name, hence the this. shownArea is
        // an output these tests have no use for.
        prepareBody(h, BodyContext{config.settings, config.settings.defaultSettings, this->area(area).kind()},
                    shownArea);
        return h;
    }

    // Opens the area itself unless the caller passes a base. own lives until compose has returned,
    // so request.base stays valid for the whole call.
    ComposeOutcome run(int area, uint32_t kinds, const MsgHeader* answered = nullptr, MsgBase* base = nullptr) {
        std::unique_ptr<MsgBase> own;
        if (!base) {
            own = open(area);
            base = own.get();
        }
        ComposeRequest request;
        request.currentArea = area;
        request.base = base;
        request.answered = answered;
        // A new message has nothing to answer and leaves the body empty.
        if (answered) request.body = answered->bodyLines;
        request.kinds = kinds;
        return compose(env, request);
    }
};

std::vector<std::string> textOnly(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& l : lines)
        if (l.empty() || l[0] != '\x01') out.push_back(l);
    return out;
}

// Compares beginnings, since some lines end in parts a test cannot know beforehand, such as the
// serial of a MSGID.
bool hasLineStarting(const std::vector<std::string>& lines, const std::string& start) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(start); });
}

TEST(ComposeFlow, QuotedReplyInEchomailCarriesQuoteTemplateOriginAndReplyLinks) {
    FlowWorld w;
    const int echo = w.addArea("FIDO.GER", FormatJam, KindEcho);
    w.area(echo).originKind = TextSource::Literal;
    // The subject and the last body line are chosen for the reply: "Re^2: " is dropped from the
    // subject, and "---" has to be altered in the quote so that it is not taken for the reply's
    // own tear line.
    const MsgHeader answered = w.postForeign(echo, "Sabine Huber", "All", {2, 240, 5, 0, "fidonet"}, {},
                                             "Re^2: Points", {"Does anyone run a point here?\n", "\n", "---\n"});
    ASSERT_FALSE(answered.derived.msgId.empty());

    ASSERT_EQ(w.run(echo, ComposeQuoted, &answered), ComposeOutcome::Saved);
    EXPECT_EQ(w.screen.seen.vars.toName, "Sabine Huber");
    EXPECT_EQ(w.screen.seen.vars.subject, "Points");

    std::vector<Stored> stored = w.readAll(echo);
    ASSERT_EQ(stored.size(), 2u);
    const Stored& reply = stored[1];
    EXPECT_EQ(reply.header.to, "Sabine Huber");
    EXPECT_EQ(reply.header.from, "Lectrn User");
    EXPECT_EQ(reply.header.subject, "Points");
    const std::vector<std::string> text = textOnly(reply.lines);
    EXPECT_TRUE(hasLineStarting(text, "Hello Sabine."));
    // The quote prefix is made of the author's initials, SH for Sabine Huber.
    EXPECT_TRUE(hasLineStarting(text, "SH> Does anyone run a point here?"));
    EXPECT_TRUE(hasLineStarting(text, "SH> -+-"));
    EXPECT_TRUE(hasLineStarting(text, "My answer."));
    EXPECT_TRUE(hasLineStarting(text, "--- Lectern test"));
    EXPECT_TRUE(hasLineStarting(text, " * Origin: Origin of FIDO.GER (2:200/1)"));
    // The typed line went where the template put the cursor: after the quote.
    auto typed = std::find(text.begin(), text.end(), "My answer.\n");
    auto quoted = std::find_if(text.begin(), text.end(), [](const std::string& l) { return l.starts_with("SH> "); });
    EXPECT_LT(quoted, typed);

    EXPECT_TRUE(hasLineStarting(reply.lines, "\x01MSGID: 2:200/1"));
    EXPECT_TRUE(hasLineStarting(reply.lines, "\x01REPLY: " + answered.derived.msgId));
    // The link is kept on both sides: the reply names the message it answers, and the answered
    // message, rewritten in the base, has the reply in its first slot.
    EXPECT_EQ(reply.header.replyTo, answered.number);
    EXPECT_EQ(stored[0].header.replies[0], reply.header.number);
}

TEST(ComposeFlow, EditReplyReCountsTheSubjectUp) {
    FlowWorld w;
    const int echo = w.addArea("FIDO.GER", FormatJam, KindEcho);
    // With this setting the prefix is kept and its count raised by one, here from 3 to 4; without
    // it the prefix is stripped, as in the test before.
    w.config.settings.defaultSettings.editReplyRe = true;
    const MsgHeader answered =
        w.postForeign(echo, "Sabine Huber", "All", {2, 240, 5, 0, ""}, {}, "Re^3: Points", {"Text\n"});
    ASSERT_EQ(w.run(echo, ComposeReply, &answered), ComposeOutcome::Saved);
    EXPECT_EQ(w.readAll(echo).back().header.subject, "Re^4: Points");
}

TEST(ComposeFlow, NewNetmailToARobotHoldsAnEmptyLineAndTheTearLine) {
    FlowWorld w;
    const int net = w.addArea("NETMAIL", FormatFido, KindNet);
    w.screen.editHeader = [](Composition& c) {
        c.vars.toName = "AreaFix";
        c.vars.toAddress = "2:200/0";
        c.vars.subject = "password";
    };
    // Nothing is typed, so the stored text can be compared with the start text line by line.
    w.screen.typeLine.reset();
    ASSERT_EQ(w.run(net, ComposeNew), ComposeOutcome::Saved);
    // No greeting and no origin line: the template is left out and the tear line is all that
    // follows the empty line.
    EXPECT_EQ(w.screen.startText, (std::vector<std::string>{"\n", "--- Lectern test\n"}));
    EXPECT_TRUE(w.screen.asked.empty());  // netmail asks nothing

    std::vector<Stored> stored = w.readAll(net);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].header.to, "AreaFix");
    // INTL names the destination first and the sender second.
    EXPECT_TRUE(hasLineStarting(stored[0].lines, "\x01INTL 2:200/0 2:200/1"));
    EXPECT_EQ(textOnly(stored[0].lines), (std::vector<std::string>{"\n", "--- Lectern test\n"}));
}

TEST(ComposeFlow, RobotQuestionInEchomailCanEndTheComposition) {
    FlowWorld w;
    const int echo = w.addArea("FIDO.GER", FormatJam, KindEcho);
    w.screen.editHeader = [](Composition& c) { c.vars.toName = "areamgr"; };
    w.screen.answerYes = false;
    EXPECT_EQ(w.run(echo, ComposeNew), ComposeOutcome::Cancelled);
    // The refusal ends the flow with this one question asked, and nothing reaches the base.
    EXPECT_EQ(w.screen.asked, (std::vector<int>{TextRobotMessage}));
    EXPECT_TRUE(w.readAll(echo).empty());
}

TEST(ComposeFlow, CommentInNetmailGoesToTheAnsweredRecipient) {
    FlowWorld w;
    const int net = w.addArea("NETMAIL", FormatFido, KindNet);
    const MsgHeader answered = w.postForeign(net, "Sabine Huber", "Karl Weber", {2, 240, 5, 0, ""},
                                             {2, 240, 7, 0, ""}, "Routing", {"Please route this.\n"});
    // A comment goes to the person the answered message was written to, so both name and address
    // are Karl's, while the quote still carries the initials of its author.
    ASSERT_EQ(w.run(net, ComposeComment, &answered), ComposeOutcome::Saved);
    const Stored comment = w.readAll(net).back();
    EXPECT_EQ(comment.header.to, "Karl Weber");
    EXPECT_TRUE(hasLineStarting(comment.lines, "\x01INTL 2:240/7 2:200/1"));
    EXPECT_TRUE(hasLineStarting(textOnly(comment.lines), "SH> Please route this."));
}

TEST(ComposeFlow, GatedNetmailReplyStartsWithTheToLine) {
    FlowWorld w;
    const int net = w.addArea("NETMAIL", FormatFido, KindNet);
    MsgHeader answered = w.postForeign(net, "UUCP", "Lectrn User", {2, 2, 0, 0, ""}, {2, 200, 1, 0, ""}, "Hi",
                                       {"Text\n"});
    // Set by hand on the copy read back, since the posted text holds no reply address. The mail
    // still goes to the gate, and the To: line tells it where to pass the text on.
    answered.derived.rfcReplyTo = "sabine@example.org";
    ASSERT_EQ(w.run(net, ComposeReply, &answered), ComposeOutcome::Saved);
    ASSERT_GE(w.screen.startText.size(), 2u);
    EXPECT_EQ(w.screen.startText[0], "To: sabine@example.org\n");
    EXPECT_EQ(w.screen.startText[1], "\n");
    const std::vector<std::string> text = textOnly(w.readAll(net).back().lines);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.front(), "To: sabine@example.org\n");
}

TEST(ComposeFlow, CancelAbortAndEmptyTextWriteNothing) {
    // Each case stops the flow at a later point than the one before: dialog, menu, editor, and
    // finally the check of the saved text. The last one alone has its own outcome and a report to
    // the user.
    struct Case {
        const char* what;
        std::function<void(ScriptedCompose&)> script;
        ComposeOutcome outcome;
        bool emptyReported;
    } cases[] = {
        {"dialog cancelled", [](ScriptedCompose& s) { s.acceptDialog = false; }, ComposeOutcome::Cancelled, false},
        {"menu aborted", [](ScriptedCompose& s) { s.menuChoice = ChoiceAbort; }, ComposeOutcome::Cancelled, false},
        {"editor abandoned", [](ScriptedCompose& s) { s.results = {EditResultAbandoned}; },
         ComposeOutcome::Cancelled, false},
        {"text emptied", [](ScriptedCompose& s) { s.clearText = true; }, ComposeOutcome::Empty, true},
    };
    for (const Case& c : cases) {
        // A fresh world for each case, so neither the script nor the reports carry over.
        FlowWorld w;
        const int echo = w.addArea("FIDO.GER", FormatJam, KindEcho);
        c.script(w.screen);
        EXPECT_EQ(w.run(echo, ComposeNew), c.outcome) << c.what;
        EXPECT_TRUE(w.readAll(echo).empty()) << c.what;
        const bool reported = std::any_of(w.reporter.reports.begin(), w.reporter.reports.end(),
                                          [](const save_test::Report& r) { return r.number == TextEmptyMessage; });
        EXPECT_EQ(reported, c.emptyReported) << c.what;
    }
}

TEST(ComposeFlow, EditorDetoursToTheHeaderAndTheOriginBeforeSaving) {
    FlowWorld w;
    const int echo = w.addArea("FIDO.GER", FormatJam, KindEcho);
    int pass = 0;
    // pass counts the dialogs: the first sets one subject, the return from the editor replaces it,
    // and the later one must be stored.
    w.screen.editHeader = [&pass](Composition& c) {
        c.vars.subject = pass++ == 0 ? "First subject" : "Second subject";
    };
    // Three editor runs: the first goes back to the header dialog, the second asks for an origin,
    // the third saves. The origin is picked after the text was built, so the existing origin line
    // has to be replaced.
    w.screen.results = {EditResultHeader, EditResultOrigin, EditResultSave};
    w.screen.origin = "A picked origin";
    ASSERT_EQ(w.run(echo, ComposeNew), ComposeOutcome::Saved);
    EXPECT_EQ(w.screen.dialogs, 2);
    const Stored saved = w.readAll(echo).back();
    EXPECT_EQ(saved.header.subject, "Second subject");
    EXPECT_TRUE(hasLineStarting(saved.lines, " * Origin: A picked origin (2:200/1)"));
}

TEST(ComposeFlow, KillNetReplyDeletesTheAnsweredNetmail) {
    for (uint8_t mode : {KillNetReplyNo, KillNetReplyYes, KillNetReplyAsk}) {
        FlowWorld w;
        const int net = w.addArea("NETMAIL", FormatFido, KindNet);
        w.config.settings.defaultSettings.killNetReply = mode;
        const MsgHeader answered = w.postForeign(net, "Sabine Huber", "Lectrn User", {2, 240, 5, 0, ""},
                                                 {2, 200, 1, 0, ""}, "Question", {"Text\n"});
        // The answered message is deleted from the base passed in, so the test opens it and hands
        // it over as a reader would.
        auto base = w.open(net);
        ASSERT_EQ(w.run(net, ComposeReply, &answered, base.get()), ComposeOutcome::Saved);
        // Closed before readAll looks at the area again.
        base.reset();
        const std::vector<Stored> stored = w.readAll(net);
        // Question and reply remain when the mode is No, which makes 2. Otherwise the question is
        // gone and the reply alone is left; in Ask mode that rests on the script's default yes.
        ASSERT_EQ(stored.size(), mode == KillNetReplyNo ? 2u : 1u) << int(mode);
        // The reply was added last, so it is at the back in all three modes.
        EXPECT_EQ(stored.back().header.to, "Sabine Huber");
        EXPECT_EQ(w.screen.asked.size(), mode == KillNetReplyAsk ? 1u : 0u);
    }
}

}  // namespace
