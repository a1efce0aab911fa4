// UserProfile's JSON form and the users-table statements of the account operations.
#include "auth/user_profile.h"

#include "db/read_columns.h"

#include <sqlite3.h>

namespace varelix {

namespace {

// Stores and reads rows of the users table and renders a profile as JSON. Both lookups bind their
// values and go through one shared routine that runs the statement and keeps a single row, while
// the insert translates its failure into an account error. Lookups therefore answer one of three
// things: a profile, nothing, or a database error. The two SELECT lists name the same columns in
// the same order, which the row reader depends on.
constexpr std::string_view insert_user_sql =
    "INSERT INTO wardel_users (id, tenant_id, display_name, email, created_at, updated_at) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6)";
constexpr std::string_view find_user_by_email_sql =
    "SELECT id, display_name, email, created_at, updated_at FROM wardel_users WHERE tenant_id = ?1 AND email = ?2";
constexpr std::string_view first_user_sql =
    "SELECT id, display_name, email, created_at, updated_at FROM wardel_users WHERE tenant_id = ?1 "
    "ORDER BY created_at ASC LIMIT 1";

std::expected<UserProfile, AppError> profile_from_row(db::Row const& row) {
    UserProfile out;
    // Columns are matched by position, so this argument order must follow the SELECT lists;
    // swapping the name and the e-mail in one place alone would exchange them silently.
    auto read = db::read_columns(row, out.user_id, out.display_name, out.email, out.created_at, out.updated_at);
    if (!read)
        return std::unexpected(read.error());
    return out;
}

std::expected<std::optional<UserProfile>, AppError> first_profile(db::Connection& connection, std::string_view sql,
                                                                  std::span<db::Value const> values) {
    auto statement = connection.prepare_cached(sql);
    if (!statement)
        return std::unexpected(statement.error());
    auto bound = statement->bind_positional(values);
    if (!bound)
        return std::unexpected(bound.error());
    // Two layers keep three outcomes apart: unset means no row came, an error means a row came but
    // could not be read, a value is the profile.
    std::optional<std::expected<UserProfile, AppError>> first;
    auto ran = statement->query_each([&](db::Row const& row) {
        first = profile_from_row(row);
        return false; // only the first row counts
    });
    // Checked before `first`, so a failed query is reported as an error and not as a missing user.
    if (!ran)
        return std::unexpected(ran.error());
    if (!first)
        return std::nullopt;
    if (!*first)
        return std::unexpected(first->error());
    return std::move(**first);
}

} // namespace

nlohmann::ordered_json profile_to_json(UserProfile const& p) {
    nlohmann::ordered_json out;
    out["user_id"] = hyphenated(p.user_id);
    out["display_name"] = p.display_name;
    out["email"] = p.email;
    out["created_at"] = p.created_at;
    out["updated_at"] = p.updated_at;
    return out;
}

AuthError user_insert_error(AppError const& error, int extended_code, std::string_view prefix) {
    // SQLite names the column or the index in its message depending on the kind of index, so both
    // spellings are tried. A uniqueness violation elsewhere, such as on the id, falls through to
    // the general database error.
    if (extended_code == SQLITE_CONSTRAINT_UNIQUE &&
        (error.message.find("idx_wardel_users_email") != std::string::npos ||
         error.message.find("wardel_users.email") != std::string::npos))
        return AuthError::email_already_exists();
    return AuthError::database(std::string(prefix) + error.message);
}

std::expected<void, AuthError> insert_user(db::Connection& connection, UserProfile const& p, Uuid const& tenant_id) {
    db::Value const values[] = {p.user_id, tenant_id, p.display_name, p.email, p.created_at, p.updated_at};
    auto inserted = connection.execute_positional(insert_user_sql, values);
    // The extended code belongs to the connection's latest call, so it has to be read before
    // anything else runs on this connection.
    if (!inserted)
        return std::unexpected(user_insert_error(inserted.error(), sqlite3_extended_errcode(connection.handle())));
    return {};
}

std::expected<std::optional<UserProfile>, AppError> find_user_by_email(db::Connection& connection,
                                                                       Uuid const& tenant_id, std::string_view email) {
    db::Value const values[] = {tenant_id, email};
    return first_profile(connection, find_user_by_email_sql, values);
}

std::expected<std::optional<UserProfile>, AppError> first_user_profile(db::Connection& connection,
                                                                       Uuid const& tenant_id) {
    db::Value const values[] = {tenant_id};
    return first_profile(connection, first_user_sql, values);
}

} // namespace varelix
