// The schema migrations compiled into the program and the runner that applies them, plus
// the safety copy made before an existing database is upgraded. Each migration runs in its
// own transaction with foreign keys off, and is committed only when the foreign-key check
// finds nothing: a migration that breaks a reference is rolled back, never half-accepted.
#pragma once

#include "core/app_error.h"
#include "db/connection.h"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string_view>

namespace varelix::db {

inline constexpr std::string_view migrations_target = "varelix_desktop_lib::db::migrations";

struct Migration {
    int64_t version;
    std::string_view name;
    std::string_view sql;
};

inline constexpr int64_t LATEST_SCHEMA_VERSION = 48;

// The embedded list, versions 1..LATEST_SCHEMA_VERSION in order.
[[nodiscard]] std::span<Migration const> embedded_migrations();

// MAX(version) of schema_version through the statement cache; NULL gives 0. Needs the table.
[[nodiscard]] std::expected<int64_t, AppError> max_schema_version(Connection& connection);
// 0 when schema_version does not exist or is empty.
[[nodiscard]] std::expected<int64_t, AppError> current_schema_version(Connection& connection);

// Applies, in order, every embedded migration above the database's version and not above
// `target`. Stops at the first failure; that migration leaves nothing behind.
[[nodiscard]] std::expected<void, AppError> run_migrations_up_to(Connection& connection,
                                                                 int64_t target = LATEST_SCHEMA_VERSION);
// Same runner over any list (tests give it faulty migrations).
[[nodiscard]] std::expected<void, AppError> apply_migrations(Connection& connection,
                                                             std::span<Migration const> migrations);

// Checkpoints the WAL, copies the database file to NAME.avant-maj-vFROM-v41-MS beside it
// and keeps the three newest such copies (older ones go with their -wal and -shm files).
[[nodiscard]] std::expected<void, AppError> backup_before_migration(Connection& connection,
                                                                    std::filesystem::path const& db_path,
                                                                    int64_t version_found);

} // namespace varelix::db
