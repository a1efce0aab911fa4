// A mail account as the commands answer it and as reading and sending use it. The password
// never belongs to it: it lives in the keychain item named by the account's id.
#pragma once

#include "core/app_error.h"
#include "db/row.h"

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace varelix::postiva {

inline constexpr std::string_view KEYCHAIN_SERVICE = "varelix-postiva";

struct MailAccount {
    std::string id;
    std::string email;
    std::string display_name;
    std::string imap_host;
    uint16_t imap_port = 0;
    std::string smtp_host;
    uint16_t smtp_port = 0;
    bool use_tls = true;
};

struct AccountInput {
    std::string email;
    std::string display_name;
    std::string imap_host;
    uint16_t imap_port = 0;
    std::string smtp_host;
    uint16_t smtp_port = 0;
    bool use_tls = true;
};

// The columns every account query selects, in the order account_from_row reads them.
inline constexpr std::string_view ACCOUNT_COLUMNS =
    "id, email, display_name, imap_host, imap_port, smtp_host, smtp_port, use_tls";

// A column of another storage class (or a port out of range) is the database error.
[[nodiscard]] std::expected<MailAccount, AppError> account_from_row(db::Row const& row);

} // namespace varelix::postiva
