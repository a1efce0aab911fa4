// An IMAP session over TLS: tagged commands (a1, a2, …) written one at a time, their replies
// read to the tagged completion. Literals and whole replies are bounded, and every read and
// write has the connection's time limit.
#pragma once

#include "postiva/account.h"
#include "postiva/tls_connection.h"

#include <chrono>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace varelix::postiva {

inline constexpr size_t IMAP_MAX_LINE_BYTES = 1 << 20;
inline constexpr uint64_t IMAP_MAX_REPLY_BYTES = 64ull << 20; // literals of a reply included

// An IMAP quoted string, or "Invalid character in input: '\r'" (or '\n') for a text that
// would end the command line.
[[nodiscard]] std::expected<std::string, std::string> imap_quoted(std::string_view text);

class ImapSession {
public:
    // Connects, reads the greeting and logs in. Failures of the connection are the
    // transport's text; failures of LOGIN carry "login: " before theirs.
    [[nodiscard]] static std::expected<ImapSession, std::string> open(MailAccount const& account,
                                                                      std::string const& password,
                                                                      std::chrono::seconds limit = MAIL_TIME_LIMIT);

    // The untagged responses of the command (without "* "), each with its literals inline,
    // or the failure's text ("No Response: …", "Bad Response: …", "Connection Lost", …).
    [[nodiscard]] std::expected<std::vector<std::string>, std::string> run(std::string_view command);

    // The mailbox's EXISTS count, 0 when the reply holds none.
    [[nodiscard]] std::expected<uint32_t, std::string> select_inbox();
    // Sends LOGOUT, reads its reply, and closes; the outcome does not matter to any caller.
    void logout();

private:
    explicit ImapSession(TlsConnection connection) : m_connection(std::move(connection)) {}
    [[nodiscard]] std::expected<std::string, std::string> read_response(uint64_t& reply_bytes);

    TlsConnection m_connection;
    uint32_t m_next_tag = 1;
};

} // namespace varelix::postiva
