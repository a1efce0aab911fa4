// One SMTP submission over TLS from the first byte: EHLO, AUTH PLAIN (else LOGIN), MAIL,
// RCPT, DATA, QUIT. Every step, the handshake included, has the time limit.
#pragma once

#include "postiva/smtp_message.h"
#include "postiva/tls_connection.h"

#include <chrono>
#include <cstdint>
#include <expected>
#include <string>

namespace varelix::postiva {

struct SmtpServer {
    std::string host;
    uint16_t port = 0;
    std::string user;
    std::string password;
};

// The failure's Smtp text ("Connection error: …", "permanent error (535): …", …). `limit`
// bounds each step; `command_limit` each command with its whole reply, so a server that
// keeps a reply coming byte by byte ends with "network error: timed out".
[[nodiscard]] std::expected<void, std::string> submit_message(
    SmtpServer const& server, OutgoingMessage const& message, std::chrono::seconds limit,
    std::chrono::seconds command_limit = MAIL_COMMAND_TIME_LIMIT);

// The local host name, or "[127.0.0.1]" when it cannot be read or is not valid UTF-8.
[[nodiscard]] std::string hello_name();

} // namespace varelix::postiva
