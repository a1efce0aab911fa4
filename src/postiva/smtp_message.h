// The plain-text message that sending hands to the server: From, To, Subject, MIME-Version,
// Content-Type (UTF-8), Content-Transfer-Encoding, Date and Message-ID, then the encoded body.
// Header values never carry raw CR, LF, NUL or non-ASCII bytes; lines end in CRLF only.
#pragma once

#include "postiva/mailbox.h"

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace varelix::postiva {

// A header field "Name: value" CRLF with RFC 2047 encoded words and folding; `value` is
// unstructured text that holds no CR, LF or NUL.
[[nodiscard]] std::string unstructured_field(std::string_view name, std::string_view value);
[[nodiscard]] std::string mailbox_field(std::string_view name, Mailbox const& mailbox);

struct EncodedBody {
    std::string encoding; // "7bit", "quoted-printable" or "base64"
    std::string text;     // CRLF line ends
};
[[nodiscard]] EncodedBody encode_body(std::string_view body);

// "Tue, 16 Dec 2025 15:45:00 +0000"
[[nodiscard]] std::string rfc5322_date(int64_t unix_seconds);

struct OutgoingMessage {
    Mailbox from;
    Mailbox to;
    std::string data; // the whole message, headers and body, CRLF line ends
};

// Failures are the Smtp texts: "from: <reason>", "to: <reason>", "subject: Invalid input"
// for a subject holding CR, LF or NUL. Nothing is sent before the message is whole.
[[nodiscard]] std::expected<OutgoingMessage, std::string> build_message(std::string_view sender_name,
                                                                        std::string_view sender_email,
                                                                        std::string_view to,
                                                                        std::string_view subject,
                                                                        std::string_view body);

// The DATA payload: dot-stuffed, ended by the lone "." line, with no blank line added.
[[nodiscard]] std::string smtp_data(std::string_view message);

} // namespace varelix::postiva
