// A news area written here and served by Debian's jamnntpd on 127.0.0.1: a
// message saved with RFCBODY on is served with what we wrote, and a reply to
// an article posted through jamnntpd carries its Message-ID and MSGID.
//
// jamnntpd's amd64 build takes a JAM index entry to be 16 bytes (it is 8) and
// serves article n from message 2n - 1 (see tests/interop/jam), so the saved
// article is followed by a filler.

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/interop/support/nntp_peer.h"
#include "tests/interop/support/run_program.h"
#include "tests/messages_save/save_world.h"

using namespace nntp_peer;
using namespace save_test;

TEST(SaveNntp, SavedNewsArticleIsServedAndAPostIsAnsweredWithItsIds) {
    if (!programOnPath("jamnntpd"))
        GTEST_SKIP() << "jamnntpd is not on PATH (Debian package jamnntpd); skipping the interop test";
    TempDir dir("lectrn-jamnntpd");
    ASSERT_TRUE(dir.valid());
    SaveWorld w;
    const int news = w.addArea("TEST.NEWS", FormatJam, KindNews, {2, 200, 1, 0, ""});
    const std::string path = dir / "news";
    w.area(news).path = path;
    AreaSettings& s = w.config.settings.defaultSettings;
    s.rfcBody = true;
    s.rfcAddress = "user@example.org";
    s.rfcOrganization = "Point Five";
    w.config.settings.timeZoneOffset = 100;
    w.written = DateTime{5, 4, 3, 1, 0, 100};
    SaveMessage article = w.message(news);
    article.header.subject = "Served article";
    ASSERT_EQ(w.save(article, lines({"Hello, newsgroup.\n", "Second line\n"})).written, 1);
    SaveMessage filler = w.message(news);
    filler.header.subject = "Filler";
    ASSERT_EQ(w.save(filler, lines({"x\n"})).written, 1);

    NntpServer server(dir, "TEST.NEWS A 2:200/1 " + path);
    ASSERT_TRUE(server.running()) << readFile(dir / "jamnntpd.log");
    NntpClient client(server.port());
    ASSERT_TRUE(client.connected());
    ASSERT_EQ(client.readLine().substr(0, 3), "200");
    ASSERT_EQ(client.command("GROUP TEST.NEWS").substr(0, 3), "211");
    ASSERT_EQ(client.command("ARTICLE 1").substr(0, 3), "220");
    Article served = splitArticle(client.readBlock());
    EXPECT_EQ(served.headers["Subject"], "Served article");
    EXPECT_EQ(served.headers["Newsgroups"], "TEST.NEWS");
    EXPECT_EQ(served.headers["X-JAM-From"], "Lectrn User <2:200/1>");
    EXPECT_EQ(served.headers["X-JAM-MSGID"], "2:200/1 00001001");
    EXPECT_EQ(served.headers["X-JAM-PID"], "LEC2 1.50.b6");
    EXPECT_FALSE(served.headers["Message-ID"].empty());
    // jamnntpd makes a header of its own; ours leads the text as we wrote it.
    EXPECT_EQ(served.body, (std::vector<std::string>{
                               "From: user@example.org (Lectrn User)", "Newsgroups: TEST.NEWS",
                               "Date: Sat, 01 Jan 00 03:04:05 +0100", "Message-ID: <Lectern.4097.user@example.org>",
                               "Organization: Point Five", "X-Newsreader: Lectern/2 1.50.beta6+", "",
                               "Hello, newsgroup.", "Second line"}));

    ASSERT_EQ(client.command("POST").substr(0, 3), "340");
    ASSERT_TRUE(client.send("From: Poster Person <poster@example.org>\r\nNewsgroups: TEST.NEWS\r\n"
                            "Subject: Posted here\r\nMessage-ID: <posted.1@example.org>\r\n\r\nA question\r\n.\r\n"));
    ASSERT_EQ(client.readLine().substr(0, 3), "240") << readFile(dir / "jamnntpd.log");
    client.command("QUIT");  // jamnntpd keeps the group's base open until then
    // The answer, as the composer hands it over: the posted Message-ID in the
    // References, its MSGID as the REPLY value, between fillers.
    // jamnntpd keeps neither the Message-ID of a post nor can it serve the post
    // back (it misstates the post's subfield length); the poster's own
    // Message-ID is what a reader of the post saw.
    const std::string postedId = "<posted.1@example.org>";
    auto base = w.open(news);
    ASSERT_EQ(base->count(), 3);
    ASSERT_EQ(base->select(3), 1);
    ASSERT_EQ(base->read(ReadText), 1);
    std::string postedMsgId;
    for (const TextLine& l : base->header.bodyLines)
        if (l.text.rfind("\x01MSGID: ", 0) == 0) postedMsgId = l.text.substr(8, l.text.size() - 9);
    ASSERT_FALSE(postedMsgId.empty());
    const int32_t postedNumber = base->relToUid(3);
    base->closeMessage();
    SaveMessage more = w.message(news);
    more.header.subject = "Filler";
    ASSERT_EQ(w.save(more, lines({"y\n"}), false, base.get()).written, 1);
    SaveMessage answer = w.message(news, "Poster Person");
    answer.header.subject = "Re: Posted here";
    answer.header.derived.references = {postedId};
    answer.header.derived.replyId = postedMsgId;
    answer.answered = postedNumber;
    ASSERT_EQ(w.save(answer, lines({"An answer\n"}), false, base.get()).written, 1);
    SaveMessage last = w.message(news);
    last.header.subject = "Filler";
    ASSERT_EQ(w.save(last, lines({"z\n"}), false, base.get()).written, 1);
    base.reset();

    NntpClient third(server.port());
    ASSERT_TRUE(third.connected());
    ASSERT_EQ(third.readLine().substr(0, 3), "200");
    ASSERT_EQ(third.command("GROUP TEST.NEWS").substr(0, 3), "211");
    ASSERT_EQ(third.command("ARTICLE 3").substr(0, 3), "220");
    Article reply = splitArticle(third.readBlock());
    EXPECT_EQ(reply.headers["Subject"], "Re: Posted here");
    EXPECT_EQ(reply.headers["X-JAM-REPLYID"], postedMsgId);
    // jamnntpd threads by the reply link: the answered message is number 3.
    EXPECT_EQ(reply.headers["References"], "<3$TEST.NEWS@JamNNTPd>");
    EXPECT_NE(std::find(reply.body.begin(), reply.body.end(), "References: " + postedId), reply.body.end());
    third.command("QUIT");

    std::vector<Stored> stored = w.readAll(news);
    ASSERT_EQ(stored.size(), 6u);
    EXPECT_NE(std::find(stored[4].lines.begin(), stored[4].lines.end(), "\x01REPLY: " + postedMsgId + "\n"),
              stored[4].lines.end());
    EXPECT_EQ(stored[2].header.replies[0], stored[4].header.number);
}
