// Reading an inbox over IMAP through the dispatcher, against a scripted IMAP server on
// 127.0.0.1 over TLS with a certificate authority made for the test run.
#include "postiva/mail_servers.h"
#include "postiva/postiva_factory.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace varelix;
using namespace varelix::testing;
using nlohmann::json;

namespace {

// The path is returned as a string because it goes into the JSON settings that the server process
// reads.
std::string fixture(std::string const& name) {
    char const* root = std::getenv("VARELIX_TEST_ROOT");
    return (std::filesystem::path(root ? root : ".") / "tests/postiva/fixtures" / name).string();
}

// The password holds a quote and a backslash, so a login succeeds only if both are escaped. The
// dates do not follow the uids: 12 is from July, 13 from March and 11 from January, which tells
// sorting by date apart from sorting by uid. An entry in replies replaces the server's answer to
// the command it names.
json inbox_config(json replies = json::object()) {
    return {{"user", "alice@example.test"},
            {"password", "pa\"ss\\word"},
            {"replies", std::move(replies)},
            {"messages",
             json::array({{{"uid", 11}, {"date", "01-Jan-2024 10:00:00 +0000"}, {"file", fixture("latin1-quoted-printable.eml")}},
                          {{"uid", 12}, {"date", "17-Jul-2024 02:44:25 -0700"}, {"file", fixture("alternative-utf8-base64.eml")}},
                          {{"uid", 13},
                           {"date", " 5-Mar-2024 09:00:00 +0100"},
                           {"file", fixture("html-only-with-attachment.eml")}}})}};
}

// The other fields keep their defaults, so the host is localhost, and the default password is the
// one the scripted server expects.
std::string account_on(SessionFixture& s, MailServer const& server, std::string const& password = "pa\"ss\\word") {
    return save_account(s, {.imap_port = server.port()}, password)["id"].get<std::string>();
}

} // namespace

TEST(PostivaReading, FetchListsTheNewestHeadersDecodedWithTheExactExchange) {
    SessionFixture s;
    MailServer server("imap", inbox_config());
    auto id = account_on(s, server);
    auto headers = s.ok("cmd_postiva_fetch", {{"id", id}});
    // The headers come newest date first, hence 12, 13, 11. The date of 12 is 02:44:25 at -0700,
    // that is 09:44:25 UTC, in milliseconds. Comparing dumps makes the order of the keys count as
    // well.
    EXPECT_EQ(headers.dump(),
              nlohmann::ordered_json::parse(R"j([
        {"uid":12,"fromName":"bob","fromEmail":"bob@example.test","subject":"Alternative","snippet":"","date":1721209465000},
        {"uid":13,"fromName":"Carole (Paris)","fromEmail":"carole@example.test","subject":"Réunion de lundi","snippet":"","date":1709625600000},
        {"uid":11,"fromName":"René Dupont","fromEmail":"rene@example.test","subject":"Café crème","snippet":"","date":1704103200000}
    ])j").dump());
    // The exact lines pin the numbering of the tags, the escapes in the password and the range:
    // three messages are fewer than the default limit, so it starts at 1.
    EXPECT_EQ(server.received_lines(),
              (std::vector<std::string>{R"(a1 LOGIN "alice@example.test" "pa\"ss\\word")", R"(a2 SELECT "INBOX")",
                                        "a3 FETCH 1:3 (UID ENVELOPE INTERNALDATE)", "a4 LOGOUT"}));
    s.ok("cmd_postiva_fetch", {{"id", id}, {"limit", 2}});
    // The log goes on across connections. The first fetch left four lines, so index 6 is the third
    // line of the second one, after its LOGIN and SELECT, and the tags start again at a1. With 3
    // messages and a limit of 2 the range starts at 3 - 2 + 1 = 2.
    EXPECT_EQ(server.received_lines()[6], "a3 FETCH 2:3 (UID ENVELOPE INTERNALDATE)");
}

TEST(PostivaReading, FetchBodyDecodesCharsetsAndStructuresWithoutMarkingMessagesRead) {
    SessionFixture s;
    MailServer server("imap", inbox_config());
    auto id = account_on(s, server);
    struct Case {
        uint32_t uid;
        std::string body;
    };
    // Uid 13 has no plain text, so its HTML is rendered to words and line breaks, with the
    // no-break space kept. Uid 99 does not exist and gives an empty body, not an error.
    for (auto const& [uid, body] : std::vector<Case>{
             {11, "Un café crème, s'il vous plaît.\r\n"}, // the part's own line ends
             {12, "Привет, мир!\n"},
             {13, "Bonjour\u00a0équipe & amis,\nVoir\nà lundi ☺"},
             {99, ""},
         })
        EXPECT_EQ(s.ok("cmd_postiva_fetch_body", {{"id", id}, {"uid", uid}}).dump(),
                  nlohmann::ordered_json({{"uid", uid}, {"body", body}}).dump());
    // PEEK makes the difference: fetching BODY[] without it would set the Seen flag on the
    // message.
    EXPECT_EQ(server.received_lines()[2], "a3 UID FETCH 11 (BODY.PEEK[])");
    // The server's own record confirms that none of the fetches above marked a message.
    EXPECT_EQ(read_all(server.folder() / "seen.json"), "[]");
}

TEST(PostivaReading, StatusResponsesAndMailboxUpdatesMayComeWithAnyReply) {
    SessionFixture s;
    // An untagged NO is a warning; the tagged line at the end decides the result. The reply
    // announces one message although the inbox holds three, and the client goes by that count when
    // it builds its range, so uid 11 alone comes back.
    MailServer server("imap", inbox_config({{"SELECT", "* OK [UIDVALIDITY 7] ok\r\n* FLAGS ()\r\n* 1 EXISTS\r\n* NO [ALERT] "
                                                       "disk nearly full\r\nTAG OK done"},
                                            {"LOGIN", "* CAPABILITY IMAP4rev1\r\nTAG OK logged in"}}));
    auto headers = s.ok("cmd_postiva_fetch", {{"id", account_on(s, server)}});
    // Checked with ASSERT because the next line reads the first element.
    ASSERT_EQ(headers.size(), 1u);
    EXPECT_EQ(headers[0]["uid"], 11);
}

TEST(PostivaReading, TestLogsInSelectsAndLogsOut) {
    SessionFixture s;
    MailServer server("imap", inbox_config());
    EXPECT_EQ(s.ok("cmd_postiva_test", {{"id", account_on(s, server)}}), nullptr);
    // The three lines are LOGIN, SELECT and LOGOUT; no message is fetched.
    EXPECT_EQ(server.received_lines().size(), 3u);
    EXPECT_EQ(server.received_lines()[2], "a3 LOGOUT");
}

TEST(PostivaReading, ServerRefusalsAndBrokenRepliesAreImapErrors) {
    struct Case {
        std::string name;
        json replies;
        std::string command;
        std::string message;
    };
    // A failure during login has the prefix login:, later steps have none. A bracketed code such
    // as NONEXISTENT is left out of the message. The oversized literal is refused on its announced
    // length, as no content follows it. In the cases with unexpected data, the error wins even
    // though a tagged OK comes after it.
    std::vector<Case> const cases = {
        {"wrong password", {}, "cmd_postiva_test", "login: No Response: Invalid credentials"},
        {"login BAD without text", {{"LOGIN", "TAG BAD"}}, "cmd_postiva_test", "login: Bad Response: no explanation given"},
        {"select refused", {{"SELECT", "TAG NO [NONEXISTENT] mailbox gone"}}, "cmd_postiva_fetch", "No Response: mailbox gone"},
        {"unknown status", {{"SELECT", "TAG MAYBE later"}}, "cmd_postiva_test", "Unable to parse status response"},
        {"literal beyond every bound", {{"UID FETCH", "* 1 FETCH (UID 11 BODY[] {99999999999}"}}, "cmd_postiva_fetch_body",
         "message too large"},
        {"server closes mid-reply", {{"FETCH", "* 1 FETCH (UID 11"}}, "cmd_postiva_fetch", "Connection Lost"},
        // Untagged responses of a kind the command does not ask for.
        {"search data in a select", {{"SELECT", "* SEARCH 1 2\r\nTAG OK done"}}, "cmd_postiva_test",
         "Encountered unexpected parse response"},
        {"list data in a fetch", {{"FETCH", "* LIST () \"/\" INBOX\r\nTAG OK done"}}, "cmd_postiva_fetch",
         "Encountered unexpected parse response"},
        {"flags data in a body fetch", {{"UID FETCH", "* FLAGS (\\Seen)\r\nTAG OK done"}}, "cmd_postiva_fetch_body",
         "Encountered unexpected parse response"},
        {"a continuation request", {{"SELECT", "+ go ahead"}}, "cmd_postiva_test", "Encountered unexpected parse response"},
        // Untagged data that cannot be read.
        {"a number and nothing else", {{"SELECT", "* 3\r\nTAG OK done"}}, "cmd_postiva_test",
         "Unable to parse status response"},
        {"no kind at all", {{"SELECT", "* (1 2)\r\nTAG OK done"}}, "cmd_postiva_test", "Unable to parse status response"},
        {"an exists count beyond any mailbox", {{"SELECT", "* 99999999999 EXISTS\r\nTAG OK done"}}, "cmd_postiva_test",
         "Unable to parse status response"},
        {"fetch items that do not close", {{"FETCH", "* 1 FETCH (UID 11 ENVELOPE\r\nTAG OK done"}}, "cmd_postiva_fetch",
         "Unable to parse status response"},
        {"a body fetch without its list", {{"UID FETCH", "* 1 FETCH UID 11\r\nTAG OK done"}}, "cmd_postiva_fetch_body",
         "Unable to parse status response"},
    };
    // A new session and server for each case keep the log and the accounts of one case out of the
    // next.
    for (auto const& c : cases) {
        SessionFixture s;
        auto config = inbox_config(c.replies);
        // This case and the wrong password below are recognised by their name, so renaming either
        // in the table would silently change what it tests.
        config["close_after_override"] = c.name == "server closes mid-reply";
        MailServer server("imap", config);
        auto id = account_on(s, server, c.name == "wrong password" ? "wrong" : "pa\"ss\\word");
        // The same arguments go to the three commands; uid matters to the body fetch alone.
        EXPECT_EQ(s.error(c.command, {{"id", id}, {"uid", 11}}), postiva_error("Imap", c.message)) << c.name;
        auto lines = server.received_lines();
        // After an error the client leaves without a LOGOUT. The log may be empty, and back() must
        // not be called then.
        EXPECT_TRUE(lines.empty() || lines.back().find("LOGOUT") == std::string::npos) << c.name;
    }
}

// Regression: a server that dies under TLS (no close message) read as the TLS layer's
// "unexpected eof while reading" instead of a connection that was lost.
TEST(PostivaReading, AConnectionCutWithoutTheTlsCloseIsLost) {
    // The same loss is reported at three stages; the cut at LOGIN alone carries the login prefix,
    // because the greeting comes before that step and SELECT after it.
    for (auto const& [cut_at, message] : std::vector<std::pair<std::string, std::string>>{
             {"greeting", "Connection Lost"}, {"LOGIN", "login: Connection Lost"}, {"SELECT", "Connection Lost"}}) {
        SessionFixture s;
        auto config = inbox_config();
        config["cut_at"] = cut_at;
        MailServer server("imap", config);
        EXPECT_EQ(s.error("cmd_postiva_test", {{"id", account_on(s, server)}}), postiva_error("Imap", message))
            << cut_at;
    }
    // Cut before the handshake ends: the TLS layer's own words for a handshake cut short.
    SessionFixture s;
    // The server is in plain mode here, so the cut happens while the client is still waiting for
    // the handshake, and the message differs from the three above.
    auto config = inbox_config();
    config["plain"] = true;
    config["cut_at"] = "handshake";
    MailServer server("imap", config);
    EXPECT_EQ(s.error("cmd_postiva_test", {{"id", account_on(s, server)}}),
              postiva_error("Imap", "the handshake process was interrupted"));
}

TEST(PostivaReading, LineBreaksInCredentialsAreRefusedBeforeLogin) {
    SessionFixture s;
    MailServer server("imap", inbox_config());
    // Sent as it is, this password would end the LOGIN line early and turn its rest into a second
    // command, a2 DELETE INBOX. Saving it is still accepted, since passwords are stored as given.
    auto id = account_on(s, server, "pass\r\na2 DELETE INBOX");
    // The error names the first offending character, the carriage return.
    EXPECT_EQ(s.error("cmd_postiva_test", {{"id", id}}),
              postiva_error("Imap", "login: Invalid character in input: '\\r'"));
    // The check runs before anything of the login is written, so the server has no line in its
    // log.
    EXPECT_TRUE(server.received_lines().empty());
}

TEST(PostivaReading, ConnectionsWithoutVerifiedTlsAreRefused) {
    SessionFixture s;
    auto plain = inbox_config();
    plain["plain"] = true; // a server that speaks plain text first, as a STARTTLS port does
    MailServer server("imap", plain);
    // Only the kind of the error is fixed here. What matters is the loop below: no line that
    // reached the server holds a LOGIN, so the password was not sent in plain text.
    auto failed = s.error("cmd_postiva_test", {{"id", account_on(s, server)}});
    EXPECT_EQ(failed["kind"], "Imap");
    for (auto const& line : server.received_lines())
        EXPECT_EQ(line.find("LOGIN"), std::string::npos);

    // The top-level domain invalid is reserved and never resolves, so the lookup fails on any
    // network.
    auto unknown = save_account(s, {.imap_host = "no-such-host.invalid", .imap_port = 993})["id"];
    auto lookup = s.error("cmd_postiva_test", {{"id", unknown}});
    // The rest of the message comes from the system's resolver and can vary, so only its beginning
    // is compared.
    EXPECT_TRUE(lookup["message"].get<std::string>().starts_with("failed to lookup address information: "))
        << lookup.dump();
    // An unknown id is reported as NotFound and not as an Imap error.
    EXPECT_EQ(s.error("cmd_postiva_fetch", {{"id", "missing"}}), postiva_error("NotFound", "compte"));
}

TEST(PostivaReading, DebianDovecotServesTheFixtureInboxWithoutAnyMessageBecomingSeen) {
    SessionFixture s;
    // The modification times are the dates of the scripted inbox in seconds: 1704103200 is 1
    // January 2024, 10:00 UTC. With Maildir, Dovecot takes the internal date of a message from the
    // time of its file.
    json config = {{"user", "alice@example.test"},
                   {"password", "dovecot pass"},
                   {"messages",
                    json::array({{{"file", fixture("latin1-quoted-printable.eml")}, {"mtime", 1704103200}},
                                 {{"file", fixture("alternative-utf8-base64.eml")}, {"mtime", 1721209465}},
                                 {{"file", fixture("html-only-with-attachment.eml")}, {"mtime", 1709625600}}})}};
    MailServer dovecot("dovecot", config);
    auto id = account_on(s, dovecot, "dovecot pass");
    EXPECT_EQ(s.ok("cmd_postiva_test", {{"id", id}}), nullptr);
    auto headers = s.ok("cmd_postiva_fetch", {{"id", id}, {"limit", 2}});
    ASSERT_EQ(headers.size(), 2u); // the two newest by sequence: messages 2 and 3
    // The limit is applied by sequence number first and the result is then sorted by date, so
    // message 2 from July precedes message 3 from March.
    EXPECT_EQ(headers[0]["subject"], "Alternative");
    EXPECT_EQ(headers[0]["date"], 1721209465000);
    EXPECT_EQ(headers[1]["subject"], "Réunion de lundi");
    EXPECT_EQ(headers[1]["fromName"], "Carole (Paris)");
    // Dovecot numbers the messages itself, starting at 1, so the uids are not the 11 to 13 of the
    // scripted server.
    EXPECT_EQ(s.ok("cmd_postiva_fetch_body", {{"id", id}, {"uid", 2}})["body"], "Привет, мир!\n");
    EXPECT_EQ(s.ok("cmd_postiva_fetch_body", {{"id", id}, {"uid", 1}})["body"], "Un café crème, s'il vous plaît.\r\n");
    // Maildir keeps the flags of a message in its file name, after the mark :2, and the letter S
    // there means seen. The two body fetches above must not have added it.
    for (auto const& entry :
         std::filesystem::directory_iterator(dovecot.folder() / "home/alice@example.test/Maildir/cur")) {
        auto const name = entry.path().filename().string();
        EXPECT_EQ(name.substr(name.find(":2,") + 3).find('S'), std::string::npos) << name;
    }
    // The end of the text is Dovecot's own; the client puts login: and No Response: in front of
    // it, as with the scripted server.
    EXPECT_EQ(s.error("cmd_postiva_test", {{"id", account_on(s, dovecot, "wrong")}})["message"],
              "login: No Response: Authentication failed.");
}
