// Opening the encrypted database: key check on a first connection, WAL, the pool, the
// refusal of a newer schema, the safety copy and the migrations, then the installation id.
// Never run at start-up: only once an account operation or a restore holds the data key.
#pragma once

#include "core/app_error.h"
#include "core/ids.h"
#include "core/secret.h"
#include "db/connection.h"
#include "db/pool.h"

#include <expected>
#include <filesystem>

namespace varelix::db {

// `key` is the 32-byte data key. CreateIfMissing creates the parent folders and the file
// (a new database gets every migration, no safety copy); MustExist answers NotFound
// "database file missing: <path>" when there is no file and creates nothing.
// Errors: Internal (folders, copy), Db (open, pool, SQL, "SCHEMA_NEWER: …"), Crypto (key).
[[nodiscard]] std::expected<PoolHandle, AppError> open_database(std::filesystem::path const& db_path,
                                                                SecretBytes const& key,
                                                                OpenMode mode = OpenMode::CreateIfMissing,
                                                                PoolOptions options = {});

// The tenant id seeded by migration 5, from app_settings. The account layer answers a
// failure as its Database error "read tenant_id: " + the display text of this AppError.
[[nodiscard]] std::expected<Uuid, AppError> read_tenant_id(ConnectionPool& pool);

} // namespace varelix::db
