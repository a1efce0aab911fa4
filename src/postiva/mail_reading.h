// Reading the inbox of an account over IMAP: proving the login, listing the newest headers,
// reading one message. One connection per call; nothing is kept. Reading a message never
// marks it as read on the server (BODY.PEEK).
#pragma once

#include "db/tenant.h"
#include "postiva/imap_response.h"
#include "postiva/postiva_error.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace varelix::postiva {

inline constexpr uint32_t DEFAULT_FETCH_LIMIT = 30;

struct MailHeader {
    uint32_t uid = 0;
    std::string from_name;
    std::string from_email;
    std::string subject; // RFC 2047 encoded words decoded
    std::string snippet;
    int64_t date = 0; // INTERNALDATE in Unix milliseconds, 0 when absent or unreadable
};

struct MailBody {
    uint32_t uid = 0;
    std::string body;
};

[[nodiscard]] std::expected<void, PostivaError> test_account(db::TenantContext const& context, std::string const& id);
// Newest first; an empty inbox sends no FETCH.
[[nodiscard]] std::expected<std::vector<MailHeader>, PostivaError> fetch_headers(db::TenantContext const& context,
                                                                                 std::string const& id, uint32_t limit);
// An unknown UID answers an empty body.
[[nodiscard]] std::expected<MailBody, PostivaError> fetch_body(db::TenantContext const& context, std::string const& id,
                                                               uint32_t uid);

// Pure pieces, shown here for their tests.
// "71:100" for 100 messages and a limit of 30.
[[nodiscard]] std::string newest_sequence_set(uint32_t exists, uint32_t limit);
// "17-Jul-1996 02:44:25 -0700" in Unix milliseconds, or 0.
[[nodiscard]] int64_t internal_date_ms(std::string_view text);
[[nodiscard]] MailHeader header_of(std::vector<FetchAttribute> const& attributes);

} // namespace varelix::postiva
