// Opening the database (see database.h).
#include "db/database.h"

#include "core/private_files.h"
#include "db/cipher.h"
#include "db/installation.h"
#include "db/migrations.h"
#include "logfile/log.h"

namespace varelix::db {

// Hands out a pool only once the file behind it has its key, WAL mode and current schema, and
// reads the tenant id through such a pool. A short-lived first connection sets up the file; the
// pool is built after it closes, and one pooled connection then does the version check, copy and
// migrations. Their order matters: each step relies on the one before, and the first failure
// returns without a pool.
std::expected<PoolHandle, AppError> open_database(std::filesystem::path const& db_path, SecretBytes const& key,
                                                  OpenMode mode, PoolOptions options) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (mode == OpenMode::MustExist) {
        // With `ec` passed, exists() answers false instead of throwing, so a path that cannot be
        // examined is also reported as NotFound.
        if (!fs::exists(db_path, ec)) {
            log::error(pool_target, "base absente : {}", db_path.string());
            return std::unexpected(AppError::not_found("database file missing: " + db_path.string()));
        }
    } else if (db_path.has_parent_path()) {
        // A bare file name has no parent path and skips this step.
        auto created = create_private_folders(db_path.parent_path());
        if (!created) {
            log::error(pool_target, "création du dossier impossible : {}", created.error());
            return std::unexpected(AppError::internal(created.error()));
        }
    }

    {
        auto first = Connection::open(db_path, mode);
        if (!first)
            return std::unexpected(first.error());
        auto keyed = apply_cipher_key(**first, key);
        if (!keyed)
            return std::unexpected(keyed.error());
        auto wal = (*first)->query_one("PRAGMA journal_mode = WAL");
        if (!wal)
            return std::unexpected(wal.error());
    }

    auto pool = ConnectionPool::build(db_path, mode, key.clone(), options);
    if (!pool)
        return std::unexpected(pool.error());
    {
        auto connection = (*pool)->get();
        if (!connection)
            return std::unexpected(connection.error());
        auto version = current_schema_version(**connection);
        if (!version)
            return std::unexpected(version.error());
        // Tested before the copy and the migrations, so a newer database is refused with its
        // schema untouched.
        if (*version > LATEST_SCHEMA_VERSION) {
            auto text = fmt::format("{}: base en version {}, ce programme connaît {}", "SCHEMA_NEWER", *version,
                                    LATEST_SCHEMA_VERSION);
            log::error(pool_target, "{}", text);
            return std::unexpected(AppError::db(text));
        }
        // Version 0 is a new database with nothing to save. Were the latest version 7, a base at 5
        // would be copied first, while 0 and 7 would not.
        if (*version > 0 && *version != LATEST_SCHEMA_VERSION) {
            auto copied = backup_before_migration(**connection, db_path, *version);
            if (!copied)
                return std::unexpected(copied.error());
        }
        auto migrated = run_migrations_up_to(**connection);
        if (!migrated)
            return std::unexpected(migrated.error());
        auto installation = ensure_installation_id(**connection);
        if (!installation)
            return std::unexpected(installation.error());
    }
    return std::move(*pool);
}

std::expected<Uuid, AppError> read_tenant_id(ConnectionPool& pool) {
    auto connection = pool.get();
    if (!connection)
        return std::unexpected(connection.error());
    auto row = (*connection)->query_optional("SELECT value_json FROM app_settings WHERE key = 'tenant_id'");
    if (!row)
        return std::unexpected(row.error());
    // Two layers: the outer result fails on an SQL error, the inner optional is empty when the
    // query ran but found no row.
    if (!*row) {
        std::string text = "app_settings.tenant_id absent (DB non migrée à v5 ou seed corrompu)";
        log::error(pool_target, "{}", text);
        return std::unexpected(AppError::db(text));
    }
    auto value = (*row)->get<std::string>(0);
    if (!value) {
        log::error(pool_target, "{}", value.error().message);
        return std::unexpected(value.error());
    }
    return parse_stored_hex_id(*value, {"tenant_id", "attendu 32 chars pour BLOB 16 bytes"});
}

} // namespace varelix::db
