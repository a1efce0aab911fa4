// An IMAP session over TLS: tagged commands (a1, a2, …) written one at a time, their replies
// read to the tagged completion. Literals and whole replies are bounded, every line counted;
// every read and write has the connection's time limit and every command a total one.
#pragma once

#include "postiva/account.h"
#include "postiva/tls_connection.h"

#include <chrono>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace varelix::postiva {

inline constexpr size_t IMAP_MAX_LINE_BYTES = 1 << 20;
inline constexpr uint64_t IMAP_MAX_REPLY_BYTES = 64ull << 20; // literals of a reply included
// What each line of a reply costs on top of its bytes, for the bookkeeping of a response
// kept in memory: a server sending endless short lines reaches the cap too.
inline constexpr uint64_t IMAP_LINE_COST_BYTES = 64;

// The client's own words for a reply it cannot use: data it cannot read, and a response of a
// kind the command does not expect.
inline constexpr std::string_view IMAP_UNREADABLE_RESPONSE = "Unable to parse status response";
inline constexpr std::string_view IMAP_UNEXPECTED_RESPONSE = "Encountered unexpected parse response";

// An IMAP quoted string, or "Invalid character in input: '\r'" (or '\n') for a text that
// would end the command line.
[[nodiscard]] std::expected<std::string, std::string> imap_quoted(std::string_view text);

class ImapSession {
public:
    // Connects, reads the greeting and logs in. Failures of the connection are the
    // transport's text; failures of LOGIN carry "login: " before theirs.
    // `limit` bounds each step, `command_limit` the greeting and each command with its reply.
    [[nodiscard]] static std::expected<ImapSession, std::string> open(
        MailAccount const& account, std::string const& password, std::chrono::seconds limit = MAIL_TIME_LIMIT,
        std::chrono::seconds command_limit = MAIL_COMMAND_TIME_LIMIT);

    // The untagged responses of the command (without "* "), each with its literals inline,
    // or the failure's text ("No Response: …", "Bad Response: …", "Connection Lost",
    // "message too large" past IMAP_MAX_REPLY_BYTES, "timed out" past the command's limit…).
    // Besides the status responses (OK, NO, BAD, BYE), which any reply may carry, only the
    // untagged kinds in `expected` are accepted: another kind fails with
    // IMAP_UNEXPECTED_RESPONSE, a response of no readable kind with IMAP_UNREADABLE_RESPONSE.
    [[nodiscard]] std::expected<std::vector<std::string>, std::string> run(
        std::string_view command, std::span<std::string_view const> expected = {});

    // The mailbox's EXISTS count, 0 when the reply holds none.
    [[nodiscard]] std::expected<uint32_t, std::string> select_inbox();
    // Sends LOGOUT, reads its reply, and closes; the outcome does not matter to any caller.
    void logout();

private:
    ImapSession(TlsConnection connection, std::chrono::seconds command_limit)
        : m_connection(std::move(connection)), m_command_limit(command_limit) {}
    [[nodiscard]] std::expected<std::string, std::string> read_response(uint64_t& reply_bytes);

    TlsConnection m_connection;
    std::chrono::seconds m_command_limit;
    uint32_t m_next_tag = 1;
};

} // namespace varelix::postiva
