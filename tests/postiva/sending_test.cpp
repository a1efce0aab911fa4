// Sending through the dispatcher to an SMTP sink on 127.0.0.1 over TLS; Python's email
// package reads each received message back independently.
#include "postiva/mail_servers.h"
#include "postiva/postiva_factory.h"
#include "postiva/smtp_session.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <ranges>

using namespace varelix;
using namespace varelix::testing;
using nlohmann::json;

namespace {

// Keys in extra win over the two defaults. An extra of {"auth", "LOGIN"} leaves the user and
// password as they are and adds a third key.
json sink_config(json extra = json::object()) {
    json config = {{"user", "alice@example.test"}, {"password", "s3cret"}};
    // A case table that writes {} for its config yields a null json, not an empty object, and
    // update throws on null. The guard lets such a case run with the defaults alone.
    if (extra.is_object())
        config.update(extra);
    return config;
}

// Overwrites the SMTP port in the fields with the sink's own, so an account always sends to the
// sink passed here. The default password equals the one in sink_config, so the login succeeds
// unless a test passes another.
std::string account_on(SessionFixture& s, MailServer const& server, AccountFields fields = {},
                       std::string const& password = "s3cret") {
    fields.smtp_port = server.port();
    return save_account(s, fields, password)["id"].get<std::string>();
}

json send_args(std::string const& id, std::string const& to, std::string const& subject, std::string const& body) {
    return {{"id", id}, {"to", to}, {"subject", subject}, {"body", body}};
}

// The length is passed explicitly, so NUL bytes inside the text are encoded too. GLib allocates
// the result and the caller owns it, hence the copy before g_free.
std::string b64(std::string const& text) {
    gchar* encoded = g_base64_encode(reinterpret_cast<guchar const*>(text.data()), text.size());
    std::string out(encoded);
    g_free(encoded);
    return out;
}

std::vector<std::string> header_names(json const& read_back) {
    std::vector<std::string> names;
    for (auto const& header : read_back["headers"])
        names.push_back(header[0].get<std::string>());
    return names;
}

} // namespace

TEST(PostivaSending, AMessageArrivesWhole_ExactExchangeAndHeaders) {
    SessionFixture s;
    MailServer sink("smtp", sink_config());
    // The TLS flag is off here, while the sink is set up as it is for accounts that keep the
    // default flag. The message has to arrive all the same.
    auto id = account_on(s, sink, {.display_name = "Alice Martin", .use_tls = false});
    // The blanks around the recipient must be gone from the To header, and RCPT TO must carry the
    // bare address without the display name.
    EXPECT_EQ(s.ok("cmd_postiva_send", send_args(id, "  Bob <bob@example.test> ", "Hello", "Line one\n.dot line\n")),
              nullptr);
    auto message = sink.read_back(1);
    EXPECT_EQ(message["subject"], "Hello");
    EXPECT_EQ(message["from"], "Alice Martin <alice@example.test>");
    EXPECT_EQ(message["to"], "Bob <bob@example.test>");
    EXPECT_EQ(message["charset"], "utf-8");
    // SMTP ends a message with a line holding a single dot, so a client doubles a leading dot and
    // the receiver drops one. Reading back exactly one dot shows that both halves took place.
    EXPECT_EQ(message["body"], "Line one\n.dot line\n");
    EXPECT_EQ(message["defects"], json::array());
    // Compares the whole list, so an added, missing or reordered header fails the test.
    EXPECT_EQ(header_names(message), (std::vector<std::string>{"From", "To", "Subject", "MIME-Version", "Content-Type",
                                                               "Content-Transfer-Encoding", "Date", "Message-ID"}));
    auto const raw = sink.raw_message(1);
    EXPECT_TRUE(raw.ends_with("\r\n\r\nLine one\r\n.dot line\r\n")) << raw; // no stray blank line
    // The PLAIN credentials begin with a NUL, so the length must be given or the string would come
    // out empty: 1 + 18 + 1 + 6 = 26 bytes. Comparing the full list also rules out any extra
    // command between EHLO and QUIT.
    EXPECT_EQ(sink.received_lines(),
              (std::vector<std::string>{"EHLO " + postiva::hello_name(),
                                        "AUTH PLAIN " + b64(std::string("\0alice@example.test\0s3cret", 26)),
                                        "MAIL FROM:<alice@example.test>", "RCPT TO:<bob@example.test>", "DATA",
                                        "QUIT"}));
}

TEST(PostivaSending, SubjectsAndBodiesInEveryEncodingReadBackTheSame) {
    SessionFixture s;
    MailServer sink("smtp", sink_config());
    auto id = account_on(s, sink, {.display_name = "Dupont, René"});
    struct Case {
        std::string subject;
        std::string body;
        std::string encoding;
    };
    // The expected encoding follows the body: short ASCII lines stay 7bit, a few accents among
    // ASCII give quoted-printable, and mostly Cyrillic text gives base64. The second subject has
    // 89 characters, so it cannot fit on one line of 78.
    std::vector<Case> const cases = {
        {"Plain ASCII subject", "Short lines only.\nSecond line.\n", "7bit"},
        {"Réunion de l'équipe à Noël, très longue ligne de sujet qui doit être pliée proprement ici",
         "Bonjour à tous,\nLa réunion aura lieu à 14 h. Merci de confirmer votre présence avant vendredi soir !\n",
         "quoted-printable"},
        {"Привет", "Привет, как дела? Это сообщение написано кириллицей.\n", "base64"},
        {"", "", "7bit"},
    };
    int n = 0;
    for (auto const& c : cases) {
        s.ok("cmd_postiva_send", send_args(id, "bob@example.test", c.subject, c.body));
        // Messages in the sink count from 1, and each pass sends exactly one, so the counter is
        // raised before it is used.
        auto message = sink.read_back(++n);
        EXPECT_EQ(message["subject"], c.subject);
        EXPECT_EQ(message["body"], c.body);
        // A comma separates addresses in a From header, so this display name must come back in
        // quotes or it would read as two senders.
        EXPECT_EQ(message["from"], "\"Dupont, René\" <alice@example.test>");
        // Looks in the raw text, because the body in read_back is already decoded and no longer
        // shows how it travelled.
        EXPECT_NE(sink.raw_message(n).find("Content-Transfer-Encoding: " + c.encoding + "\r\n"), std::string::npos)
            << c.encoding;
        // The string_view keeps the literal's closing NUL out of the separator; a plain char array
        // would include it and never match a line end.
        for (auto const& line : sink.raw_message(n) | std::views::split(std::string_view("\r\n")))
            EXPECT_LE(std::string_view(line).size(), 78u);
    }
}

TEST(PostivaSending, ALoginOnlyServerGetsTheUserAndPasswordInTurn) {
    SessionFixture s;
    MailServer sink("smtp", sink_config({{"auth", "LOGIN"}}));
    s.ok("cmd_postiva_send", send_args(account_on(s, sink), "bob@example.test", "x", "y"));
    auto lines = sink.received_lines();
    // Stops the test when the exchange is too short, as the next lines index up to 3.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[1], "AUTH LOGIN");
    EXPECT_EQ(lines[2], b64("alice@example.test"));
    EXPECT_EQ(lines[3], b64("s3cret"));
}

TEST(PostivaSending, ServerRefusalsAreSmtpErrorsWithTheRightEnding) {
    struct Case {
        std::string name;
        json config;
        std::string password;
        std::string message;
        // Whether QUIT must be the last command the sink saw.
        bool quit;
    };
    // The reply code picks the wording: 421 is transient, 535 and 550 are permanent. The same
    // wrong password ends without QUIT under PLAIN but with QUIT under LOGIN, so both mechanisms
    // need a row.
    std::vector<Case> const cases = {
        {"no common mechanism", {{"auth", "CRAM-MD5"}}, "s3cret",
         "internal client error: No compatible authentication mechanism was found", false},
        {"wrong password with PLAIN", {}, "wrong", "permanent error (535): 5.7.8 Authentication credentials invalid", false},
        {"wrong password with LOGIN", {{"auth", "LOGIN"}}, "wrong",
         "permanent error (535): 5.7.8 Authentication credentials invalid", true},
        {"recipient refused", {{"refuse_recipient", "bob@"}}, "s3cret", "permanent error (550): 5.1.1 No such user here",
         true},
        {"greeting refused", {{"greeting", "421 4.3.2 Service not available"}}, "s3cret",
         "transient error (421): 4.3.2 Service not available", false},
    };
    for (auto const& c : cases) {
        // A new session and sink for each case keep the lines of one exchange out of the next.
        SessionFixture s;
        MailServer sink("smtp", sink_config(c.config));
        auto id = account_on(s, sink, {}, c.password);
        EXPECT_EQ(s.error("cmd_postiva_send", send_args(id, "bob@example.test", "x", "y")),
                  postiva_error("Smtp", c.message))
            << c.name;
        auto lines = sink.received_lines();
        // The emptiness test comes first because back() on an empty vector is undefined. An
        // exchange without any command counts as one without QUIT.
        EXPECT_EQ(!lines.empty() && lines.back() == "QUIT", c.quit) << c.name;
    }
}

TEST(PostivaSending, AGreetingCutWithoutTheTlsCloseIsAnIncompleteResponse) {
    SessionFixture s;
    MailServer sink("smtp", sink_config({{"cut_at", "greeting"}}));
    EXPECT_EQ(s.error("cmd_postiva_send", send_args(account_on(s, sink), "bob@example.test", "x", "y")),
              postiva_error("Smtp", "response error: incomplete response"));
}

TEST(PostivaSending, BadAddressesAndHeaderInjectionAreRefusedBeforeAnyConnection) {
    SessionFixture s;
    MailServer sink("smtp", sink_config());
    auto id = account_on(s, sink);
    struct Case {
        std::string to;
        std::string subject;
        std::string message;
    };
    // The prefix of the message names the field at fault. Two addresses in one field are refused
    // as a whole, and line breaks are refused in the recipient as well as in the subject. The last
    // subject needs its length, 2 + 1 + 5 = 8, or it would stop at the NUL and be a valid "Hi".
    for (auto const& [to, subject, message] : std::vector<Case>{
             {"bob@example.test, eve@example.test", "x", "to: Invalid input"},
             {"", "x", "to: Invalid input"},
             {"bob@", "x", "to: Invalid email domain"},
             {"bo..b@example.test", "x", "to: Invalid email user"},
             {"bob@example.test>\r\nRCPT TO:<eve@example.test", "x", "to: Invalid input"},
             {"bob@example.test", "Hi\r\nBcc: eve@example.test", "subject: Invalid input"},
             {"bob@example.test", std::string("Hi\0there", 8), "subject: Invalid input"},
         })
        EXPECT_EQ(s.error("cmd_postiva_send", send_args(id, to, subject, "body")), postiva_error("Smtp", message))
            << to << " / " << subject;
    // All the cases above share this sink, so a single command from any of them would show up
    // here.
    EXPECT_TRUE(sink.received_lines().empty());

    // Saving accepts the malformed sender; it is the send that refuses it, under the prefix
    // "from".
    auto bad_sender = save_account(s, {.email = "not an address", .smtp_port = sink.port()})["id"];
    EXPECT_EQ(s.error("cmd_postiva_send", send_args(bad_sender, "bob@example.test", "x", "y")),
              postiva_error("Smtp", "from: Invalid input"));
}

TEST(PostivaSending, AServerThatExpectsStartTlsFailsTheHandshake) {
    SessionFixture s;
    MailServer sink("smtp", sink_config({{"plain", true}}));
    auto failed = s.error("cmd_postiva_send", send_args(account_on(s, sink), "bob@example.test", "x", "y"));
    EXPECT_EQ(failed["kind"], "Smtp");
    // Only the prefix is compared, which leaves the text after it free to vary.
    EXPECT_TRUE(failed["message"].get<std::string>().starts_with("Connection error: ")) << failed.dump();
}
