// The row mapping of mail accounts.
#include "postiva/account.h"

#include "db/read_columns.h"

namespace varelix::postiva {

namespace {

// Builds a mail account from a database row, or returns the first error met. Ports are read as
// 64-bit integers and checked before narrowing, since a stored 70000 would otherwise silently
// become port 4464.
std::expected<uint16_t, AppError> port_of(int64_t stored) {
    if (stored < 0 || stored > 65535)
        return std::unexpected(AppError::db("port out of range: " + std::to_string(stored)));
    return static_cast<uint16_t>(stored);
}

} // namespace

std::expected<MailAccount, AppError> account_from_row(db::Row const& row) {
    MailAccount account;
    int64_t imap_port = 0, smtp_port = 0, use_tls = 0;
    // Columns are matched by position, so this order must follow the query's.
    if (auto read = db::read_columns(row, account.id, account.email, account.display_name, account.imap_host, imap_port,
                                     account.smtp_host, smtp_port, use_tls);
        !read)
        return std::unexpected(read.error());
    auto imap = port_of(imap_port);
    if (!imap)
        return std::unexpected(imap.error());
    auto smtp = port_of(smtp_port);
    if (!smtp)
        return std::unexpected(smtp.error());
    account.imap_port = *imap;
    account.smtp_port = *smtp;
    // Any non-zero stored value turns TLS on.
    account.use_tls = use_tls != 0;
    return account;
}

} // namespace varelix::postiva
