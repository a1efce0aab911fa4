// Saving, listing, deleting and loading mail accounts of the connection's tenant, and
// reading an account's password from the keychain.
#pragma once

#include "db/tenant.h"
#include "postiva/account.h"
#include "postiva/postiva_error.h"

#include <expected>
#include <string>
#include <vector>

namespace varelix::postiva {

// InvalidInput "email vide" when the trimmed address is empty. The row is inserted, then the
// password is written to the keychain; when that write fails the row is deleted again and the
// answer is Keyring with the keychain's text, so no account is ever left without its password.
[[nodiscard]] std::expected<MailAccount, PostivaError> save_account(db::TenantScopedConn& conn, AccountInput const& input,
                                                                    std::string const& password);

// Oldest first.
[[nodiscard]] std::expected<std::vector<MailAccount>, PostivaError> list_accounts(db::TenantScopedConn& conn);

// Removes the tenant's row, and the keychain item only when such a row existed: an id of
// another tenant's account never reaches that tenant's password. An unknown id is no error.
[[nodiscard]] std::expected<void, PostivaError> delete_account(db::TenantScopedConn& conn, std::string const& id);

// NotFound "compte" when the tenant has no such account; a database failure is DatabaseError.
[[nodiscard]] std::expected<MailAccount, PostivaError> load_account(db::TenantScopedConn& conn, std::string const& id);

// Keyring with the keychain's text; never touches the database.
[[nodiscard]] std::expected<std::string, PostivaError> account_password(std::string const& account_id);

struct AccountWithPassword {
    MailAccount account;
    std::string password;
};
// What reading and sending need before they talk to a server: the account, loaded on a
// pooled connection that is given back before the keychain is read, and its password.
[[nodiscard]] std::expected<AccountWithPassword, PostivaError> account_for_network(db::TenantContext const& context,
                                                                                   std::string const& id);

} // namespace varelix::postiva
