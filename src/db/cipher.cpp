// Keying and connection set-up (see cipher.h).
#include "db/cipher.h"

#include "core/ids.h"
#include "logfile/log.h"

#include <sqlite3.h>

#include <cstring>

namespace varelix::db {

namespace {

// The query's first column as text, or the library's text of why there is none.
std::expected<std::string, std::string> first_text(Connection& connection, char const* sql) {
    // Stays null when preparation fails, and finalizing a null statement does nothing, so each
    // path below can finalize it.
    sqlite3_stmt* stmt = nullptr;
    int code = sqlite3_prepare_v2(connection.handle(), sql, -1, &stmt, nullptr);
    if (code != SQLITE_OK) {
        // The message belongs to the connection and later calls may overwrite it, so it is copied
        // before the finalize.
        std::string text = sqlite3_errmsg(connection.handle());
        sqlite3_finalize(stmt);
        return std::unexpected(text);
    }
    code = sqlite3_step(stmt);
    std::expected<std::string, std::string> result = std::unexpected(std::string("Query returned no rows"));
    if (code == SQLITE_ROW) {
        // The text belongs to the statement and dies with it, hence the copy into `result` before
        // finalizing.
        auto const* text = reinterpret_cast<char const*>(sqlite3_column_text(stmt, 0));
        if (text)
            result = std::string(text);
        else
            result = std::unexpected(std::string("Invalid column type Null at index: 0"));
    } else if (code != SQLITE_DONE) {
        result = std::unexpected(std::string(sqlite3_errmsg(connection.handle())));
    }
    sqlite3_finalize(stmt);
    return result;
}

// The library checks the argument count against the 1 given at registration, so arguments[0]
// exists. An error result fails the whole calling statement.
void tenant_id_hex(sqlite3_context* context, int, sqlite3_value** arguments) {
    sqlite3_value* argument = arguments[0];
    switch (sqlite3_value_type(argument)) {
    case SQLITE_NULL: sqlite3_result_null(context); return;
    case SQLITE_BLOB: {
        int size = sqlite3_value_bytes(argument);
        if (size != 16) {
            auto text = fmt::format("tenant_id_hex attend un BLOB de 16 bytes, reçu {} bytes", size);
            sqlite3_result_error(context, text.c_str(), -1);
            return;
        }
        Uuid id{};
        std::memcpy(id.data(), sqlite3_value_blob(argument), 16);
        auto text = hyphenated(id);
        // SQLITE_TRANSIENT makes the library copy the text, since the local string is gone once
        // this returns.
        sqlite3_result_text(context, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return;
    }
    default: sqlite3_result_error(context, "tenant_id_hex attend un argument BLOB", -1); return;
    }
}

} // namespace

// Must run before anything reads the database, because SQLCipher needs the key for the first page.
std::expected<void, AppError> apply_cipher_key(Connection& connection, SecretBytes const& key) {
    // The statement text holds the key: built here, wiped after, and never handed to the
    // logging paths of Connection.
    std::string hex = to_hex(key.bytes());
    // The x'…' form inside double quotes marks the value as raw key bytes in hex; a 32-byte key
    // gives 64 digits.
    std::string pragma = "PRAGMA key = \"x'" + hex + "'\";";
    wipe_string(hex);
    char* message = nullptr;
    int code = sqlite3_exec(connection.handle(), pragma.c_str(), nullptr, nullptr, &message);
    wipe_string(pragma);
    // Success here does not prove the key right: SQLCipher takes it without reading a page, so a
    // wrong one shows only at the schema query below.
    if (code != SQLITE_OK) {
        std::string text = message ? message : sqlite3_errstr(code);
        sqlite3_free(message);
        log::error(pool_target, "PRAGMA key : {} (code {})", text, code);
        return std::unexpected(AppError::db(text));
    }

    // Set before the first read, so that a lock held by another connection is waited for up to
    // 5000 ms instead of failing that read at once.
    code = sqlite3_busy_timeout(connection.handle(), 5000);
    if (code != SQLITE_OK)
        return std::unexpected(db_err(connection.handle(), code, "busy_timeout"));

    auto version = first_text(connection, "PRAGMA cipher_version");
    if (!version) {
        log::error(pool_target, "SQLCipher non disponible (cipher_version vide) : {}", version.error());
        return std::unexpected(AppError::crypto("SQLCipher non disponible (cipher_version vide) : " + version.error()));
    }
    log::debug(pool_target, "SQLCipher cipher_version : {}", *version);

    // Counting the schema entries forces the first page to be read and decrypted. The number
    // itself is unused; a new, empty database answers 0 and passes.
    auto count = first_text(connection, "SELECT count(*) FROM sqlite_master");
    if (!count) {
        log::error(pool_target, "Clé SQLCipher invalide ou DB corrompue : {}", count.error());
        return std::unexpected(AppError::crypto("Clé SQLCipher invalide ou DB corrompue : " + count.error()));
    }
    return {};
}

std::expected<void, AppError> register_tenant_id_hex(Connection& connection) {
    // SQLITE_DETERMINISTIC promises the same output for the same input, which lets the planner
    // evaluate a constant call once. A function belongs to one connection, so each new one needs
    // this registration.
    int code = sqlite3_create_function_v2(connection.handle(), "tenant_id_hex", 1,
                                          SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, tenant_id_hex, nullptr,
                                          nullptr, nullptr);
    if (code != SQLITE_OK)
        return std::unexpected(db_err(connection.handle(), code, "create_function tenant_id_hex"));
    return {};
}

// The key comes first because switching the journal mode already reads the file. A failure at any
// step returns at once and leaves the later steps undone.
std::expected<void, AppError> init_pooled_connection(Connection& connection, SecretBytes const& key) {
    auto keyed = apply_cipher_key(connection, key);
    if (!keyed)
        return keyed;
    // WAL is recorded in the database file, while the other settings last only as long as the
    // connection and must be repeated for each. A negative cache_size counts KiB: 65536 KiB is 64
    // MiB.
    auto configured = connection.execute_batch("PRAGMA journal_mode = WAL;\n"
                                               "PRAGMA synchronous = NORMAL;\n"
                                               "PRAGMA foreign_keys = ON;\n"
                                               "PRAGMA cache_size = -65536;\n"
                                               "PRAGMA temp_store = MEMORY;");
    if (!configured)
        return configured;
    return register_tenant_id_hex(connection);
}

} // namespace varelix::db
