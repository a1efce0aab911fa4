// Servers that never stop talking: a reply of endless short lines ends at the reply cap with
// the process's memory bounded, and a reply that keeps coming slowly ends at the command's
// total time limit, for IMAP and for SMTP.
#include "postiva/imap_client.h"
#include "postiva/mail_servers.h"
#include "postiva/postiva_factory.h"
#include "postiva/smtp_session.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace varelix;
using namespace varelix::testing;
using nlohmann::json;

namespace {

json endless_config(json talk) {
    json config = {{"user", "alice@example.test"}, {"password", "s3cret"}, {"messages", json::array()}};
    config.update(talk);
    return config;
}

// The peak resident memory of this process, from the kernel's own count.
uint64_t peak_resident_bytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmHWM:"))
            return std::stoull(line.substr(6)) * 1024;
    return 0;
}

} // namespace

TEST(PostivaEndless, ImapLinesWithoutEndStopAtTheReplyCapWithMemoryBounded) {
    SessionFixture s;
    // Far more short lines than the cap: unbounded, they would cost gigabytes as responses.
    MailServer server("imap", endless_config({{"flood", {{"after", "SELECT"}, {"bytes", 256 << 20}}}}));
    auto id = save_account(s, {.imap_port = server.port()})["id"];
    EXPECT_EQ(s.error("cmd_postiva_fetch", {{"id", id}}), postiva_error("Imap", "message too large"));
    EXPECT_LT(peak_resident_bytes(), 1ull << 30);
    // The session goes on serving.
    EXPECT_EQ(s.ok("cmd_postiva_list_accounts", json::object()).size(), 1u);
}

TEST(PostivaEndless, ImapAndSmtpRepliesThatNeverEndStopAtTheCommandsTimeLimit) {
    using namespace std::chrono_literals;
    // Each line arrives well within the limit of one read; the reply as a whole never ends.
    json drip = {{"after", "SELECT"}, {"interval", 0.1}, {"seconds", 8}};
    MailServer imap("imap", endless_config({{"drip", drip}}));
    postiva::MailAccount account;
    account.email = "alice@example.test";
    account.imap_host = "localhost";
    account.imap_port = imap.port();
    auto session = postiva::ImapSession::open(account, "s3cret", 1s, 2s);
    ASSERT_TRUE(session) << session.error();
    EXPECT_EQ(session->select_inbox(), std::unexpected(std::string("timed out")));

    drip["after"] = "MAIL";
    MailServer smtp("smtp", endless_config({{"drip", drip}}));
    auto message = postiva::build_message("Alice", "alice@example.test", "bob@example.test", "Objet", "Bonjour");
    ASSERT_TRUE(message) << message.error();
    postiva::SmtpServer target{"localhost", smtp.port(), "alice@example.test", "s3cret"};
    EXPECT_EQ(postiva::submit_message(target, *message, 1s, 2s),
              std::unexpected(std::string("network error: timed out")));
}
