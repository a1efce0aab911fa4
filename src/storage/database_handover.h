// Handing the live database over to a relocation: the session's pool must be gone and the
// write-ahead log folded into the database file before the files are copied, and the copy
// must open with the data key and pass SQLite's integrity check before the originals go.
// Copying the files of an open database could otherwise pair a database file with a log
// from a later moment, or miss what was still in the log.
#pragma once

#include "core/app_error.h"
#include "core/secret.h"
#include "db/pool.h"

#include <chrono>
#include <expected>
#include <filesystem>

namespace varelix {

// How long commands that copied the tenant context before the session ended may keep the
// pool: the pool's own connection time-out.
inline constexpr std::chrono::milliseconds POOL_RELEASE_PATIENCE = std::chrono::seconds(30);

// Waits until this is the pool's last handle (every command that still held a copy has
// finished), then drops it here, so every connection is closed when this returns.
// DatabaseStillInUse after `patience`; the handle is released either way. A null pool is
// fine. Blocks: blocking pool only.
[[nodiscard]] std::expected<void, AppError> close_pool(db::PoolHandle pool,
                                                       std::chrono::milliseconds patience = POOL_RELEASE_PATIENCE);

// Opens the database alone with its key and folds the write-ahead log into it (TRUNCATE);
// closing that last connection removes the log. DatabaseNotCheckpointed when the key does
// not open it or another connection still reads it.
[[nodiscard]] std::expected<void, AppError> checkpoint_database(std::filesystem::path const& db_path,
                                                                SecretBytes const& key);

// Opens the copy with the key and runs PRAGMA integrity_check; CopyNotVerified with the
// first problem otherwise.
[[nodiscard]] std::expected<void, AppError> verify_database_copy(std::filesystem::path const& db_path,
                                                                 SecretBytes const& key);

} // namespace varelix
