// Account rows in postiva_accounts, passwords in the keychain.
#include "postiva/accounts.h"

#include "core/ids.h"
#include "core/time.h"
#include "core/unicode_text.h"
#include "platform/keychain.h"

#include <fmt/format.h>

namespace varelix::postiva {

namespace {

// Keeps a mail account in two places tied together by one id: a tenant's row in the database and a
// keychain item holding the password. Saving writes the row and then the password, taking the row
// back if the second step fails; deleting goes through the row too and touches the keychain only
// if a row went. Reading runs a select, turns each row into a MailAccount through account_from_row
// and passes a bad row on as a database error. account_for_network joins both halves for code that
// talks to a server. The statements name :thex, which no call here binds, so it is left to the
// tenant-scoped connection.
constexpr std::string_view insert_account_sql =
    "INSERT INTO postiva_accounts (id, tenant_id, email, display_name, imap_host, imap_port, smtp_host, smtp_port, "
    "use_tls, created_at) VALUES (:id, :thex, :email, :display_name, :imap_host, :imap_port, :smtp_host, :smtp_port, "
    ":use_tls, :created_at)";
constexpr std::string_view delete_account_sql = "DELETE FROM postiva_accounts WHERE tenant_id = :thex AND id = :id";

// The column list comes from ACCOUNT_COLUMNS because account_from_row reads by that order; a
// column typed in by hand here could shift the fields. created_at serves only for sorting and is
// not selected.
std::string list_accounts_sql() {
    return fmt::format("SELECT {} FROM postiva_accounts WHERE tenant_id = :thex ORDER BY created_at ASC",
                       ACCOUNT_COLUMNS);
}
std::string load_account_sql() {
    return fmt::format("SELECT {} FROM postiva_accounts WHERE tenant_id = :thex AND id = :id", ACCOUNT_COLUMNS);
}

} // namespace

// Trims the text fields, checks the address, then writes row and password in that order. The
// password is stored exactly as given, since white space may be part of it. The returned account
// holds the trimmed values and the new id.
std::expected<MailAccount, PostivaError> save_account(db::TenantScopedConn& conn, AccountInput const& input,
                                                      std::string const& password) {
    MailAccount account{.id = {},
                        .email = trim_white_space(input.email),
                        .display_name = trim_white_space(input.display_name),
                        .imap_host = trim_white_space(input.imap_host),
                        .imap_port = input.imap_port,
                        .smtp_host = trim_white_space(input.smtp_host),
                        .smtp_port = input.smtp_port,
                        .use_tls = input.use_tls};
    // The test runs on the trimmed copy, so an address of three spaces is refused just like an
    // empty one, before an id is drawn or anything is written.
    if (account.email.empty())
        return std::unexpected(PostivaError(PostivaError::Kind::InvalidInput, "email vide"));
    // One id serves as the row's key and the keychain item's name, so it must be set before both
    // writes.
    account.id = new_id();
    // Ports and the TLS flag are widened to int64_t for binding: port 993 goes in as 993, use_tls
    // as 1 or 0.
    auto inserted = conn.execute(insert_account_sql, {{":id", account.id},
                                                      {":email", account.email},
                                                      {":display_name", account.display_name},
                                                      {":imap_host", account.imap_host},
                                                      {":imap_port", int64_t{account.imap_port}},
                                                      {":smtp_host", account.smtp_host},
                                                      {":smtp_port", int64_t{account.smtp_port}},
                                                      {":use_tls", int64_t{account.use_tls ? 1 : 0}},
                                                      {":created_at", now_ms()}});
    if (!inserted)
        return std::unexpected(PostivaError(inserted.error()));
    // Reached only after the insert succeeded, so a refused row leaves no password behind in the
    // keychain.
    if (auto stored = platform::keychain_store(KEYCHAIN_SERVICE, account.id, password); !stored) {
        // An account without its password could never log in: take the row back.
        if (auto undone = conn.execute(delete_account_sql, {{":id", account.id}}); !undone)
            return std::unexpected(PostivaError(undone.error()));
        // The keychain's error is answered only once the row is gone again; if the undo fails, the
        // database error above takes its place.
        return std::unexpected(keyring_error(stored.error()));
    }
    return account;
}

// All or nothing: one row that account_from_row cannot read fails the whole list instead of being
// left out.
std::expected<std::vector<MailAccount>, PostivaError> list_accounts(db::TenantScopedConn& conn) {
    auto rows = conn.query(list_accounts_sql());
    if (!rows)
        return std::unexpected(PostivaError(rows.error()));
    std::vector<MailAccount> accounts;
    accounts.reserve(rows->size());
    for (auto const& row : *rows) {
        auto account = account_from_row(row);
        if (!account)
            return std::unexpected(PostivaError(account.error()));
        accounts.push_back(std::move(*account));
    }
    return accounts;
}

std::expected<void, PostivaError> delete_account(db::TenantScopedConn& conn, std::string const& id) {
    auto deleted = conn.execute(delete_account_sql, {{":id", id}});
    if (!deleted)
        return std::unexpected(PostivaError(deleted.error()));
    // The count of deleted rows decides: 0 means this tenant had no such account, and the keychain
    // is left alone.
    if (*deleted > 0)
        (void)platform::keychain_remove(KEYCHAIN_SERVICE, id); // a missing item is no loss
    return {};
}

std::expected<MailAccount, PostivaError> load_account(db::TenantScopedConn& conn, std::string const& id) {
    auto row = conn.query_optional(load_account_sql(), {{":id", id}});
    if (!row)
        return std::unexpected(PostivaError(row.error()));
    // The result has two layers: the outer one fails on a database error, the inner one is empty
    // when no row matched. They must be tested in this order.
    if (!*row)
        return std::unexpected(PostivaError(PostivaError::Kind::NotFound, "compte"));
    auto account = account_from_row(**row);
    if (!account)
        return std::unexpected(PostivaError(account.error()));
    return account;
}

// Takes no connection, so it cannot tell whose account the id names. account_for_network therefore
// loads the tenant's row first and asks for the password only afterwards.
std::expected<std::string, PostivaError> account_password(std::string const& account_id) {
    auto password = platform::keychain_read(KEYCHAIN_SERVICE, account_id);
    if (!password)
        return std::unexpected(keyring_error(password.error()));
    return std::move(*password);
}

std::expected<AccountWithPassword, PostivaError> account_for_network(db::TenantContext const& context,
                                                                     std::string const& id) {
    // The lambda exists for its scope: conn is destroyed when it returns, while the loaded account
    // lives on as a plain value. Moving the password read inside would hold a pooled connection
    // during the keychain wait.
    std::expected<MailAccount, PostivaError> account = [&]() -> std::expected<MailAccount, PostivaError> {
        auto conn = db::tenant_scoped_conn(context);
        if (!conn)
            return std::unexpected(PostivaError(conn.error()));
        return load_account(*conn, id);
    }(); // the pooled connection is back before any keychain or network wait
    if (!account)
        return std::unexpected(account.error());
    auto password = account_password(account->id);
    if (!password)
        return std::unexpected(password.error());
    return AccountWithPassword{std::move(*account), std::move(*password)};
}

} // namespace varelix::postiva
