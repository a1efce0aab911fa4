// close_pool, checkpoint_database, verify_database_copy.
#include "storage/database_handover.h"

#include "db/cipher.h"
#include "db/connection.h"
#include "logfile/log.h"
#include "storage/storage_error.h"

#include <thread>

namespace varelix {

namespace {

// The database opened alone with the key, outside any pool; errors as their display text.
std::expected<std::unique_ptr<db::Connection>, std::string> open_keyed(std::filesystem::path const& db_path,
                                                                       SecretBytes const& key) {
    // MustExist turns a missing file into an error instead of letting a new, empty database be
    // created and then checked.
    auto connection = db::Connection::open(db_path, db::OpenMode::MustExist);
    if (!connection)
        return std::unexpected(connection.error().display());
    // The key is applied before the connection is handed out, so no query of the callers runs
    // without it.
    auto keyed = db::apply_cipher_key(**connection, key);
    if (!keyed)
        return std::unexpected(keyed.error().display());
    return std::move(*connection);
}

} // namespace

// The handle is taken by value, so the caller has to move its own in. A copy kept by the caller
// would hold the count above 1 until the patience runs out.
std::expected<void, AppError> close_pool(db::PoolHandle pool, std::chrono::milliseconds patience) {
    if (!pool)
        return {};
    // Once ours is the only handle nobody can take another (copies are made from handles),
    // so the count cannot grow back.
    auto deadline = std::chrono::steady_clock::now() + patience;
    // The count is tested before the deadline, so a sole handle succeeds even with a patience of
    // zero.
    while (pool.use_count() > 1) {
        if (std::chrono::steady_clock::now() >= deadline) {
            // Our own handle is left out of the figure: a count of 3 is logged as 2 holders.
            log::error(log::storage_target, "pool encore tenu par {} autre(s) détenteur(s) après {} ms",
                       pool.use_count() - 1, patience.count());
            return std::unexpected(storage_error(StorageError::DatabaseStillInUse));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pool.reset(); // joins the maintenance threads and closes every connection
    return {};
}

std::expected<void, AppError> checkpoint_database(std::filesystem::path const& db_path, SecretBytes const& key) {
    auto connection = open_keyed(db_path, key);
    if (!connection)
        return std::unexpected(storage_error(StorageError::DatabaseNotCheckpointed, connection.error()));
    // A blocked checkpoint is reported in the result row, not as a query error, so the row must be
    // read too.
    auto rows = (*connection)->query("PRAGMA wal_checkpoint(TRUNCATE)");
    if (!rows || rows->empty())
        return std::unexpected(storage_error(StorageError::DatabaseNotCheckpointed,
                                             rows ? "no row" : rows.error().display()));
    // The first column is 0 when the checkpoint ran through and 1 when it was blocked. A value
    // that cannot be read is treated as blocked.
    auto busy = rows->front().get<int64_t>(0);
    if (!busy || *busy != 0)
        return std::unexpected(storage_error(StorageError::DatabaseNotCheckpointed, "database busy"));
    return {};
}

std::expected<void, AppError> verify_database_copy(std::filesystem::path const& db_path, SecretBytes const& key) {
    auto connection = open_keyed(db_path, key);
    if (!connection)
        return std::unexpected(storage_error(StorageError::CopyNotVerified, connection.error()));
    // SQLite answers a single row "ok" for a sound database, and otherwise one row per problem
    // found.
    auto rows = (*connection)->query("PRAGMA integrity_check");
    if (!rows)
        return std::unexpected(storage_error(StorageError::CopyNotVerified, rows.error().display()));
    // Stays as the reported reason if the check returns no rows.
    std::string first = "no row";
    if (!rows->empty()) {
        auto text = rows->front().get<std::string>(0);
        first = text ? *text : text.error().display();
    }
    // Both conditions must hold; with several rows, only the first problem goes into the error.
    if (rows->size() != 1 || first != "ok")
        return std::unexpected(storage_error(StorageError::CopyNotVerified, first));
    return {};
}

} // namespace varelix
