// Migration runner and safety copies (see migrations.h).
#include "db/migrations.h"

#include "core/time.h"
#include "db/cipher.h"
#include "db/quoted.h"
#include "logfile/log.h"
#include "migrations_table.h"

#include <algorithm>
#include <array>
#include <vector>

namespace varelix::db {

// Ties the constant to the table at compile time: adding a script without raising
// LATEST_SCHEMA_VERSION stops the build. The list's last entry stands for the newest, so the table
// must stay in ascending order.
static_assert(!MIGRATIONS.empty() && MIGRATIONS.back().version == LATEST_SCHEMA_VERSION,
              "LATEST_SCHEMA_VERSION must be the version of the last file in migrations/");

std::span<Migration const> embedded_migrations() { return MIGRATIONS; }

std::expected<int64_t, AppError> max_schema_version(Connection& connection) {
    auto row = connection.query_one("SELECT MAX(version) FROM schema_version");
    if (!row)
        return std::unexpected(row.error());
    // MAX over an empty table still yields one row, holding NULL; reading it as an optional turns
    // that into 0 rather than an error.
    auto version = row->get<std::optional<int64_t>>(0);
    if (!version)
        return std::unexpected(version.error());
    return version->value_or(0);
}

std::expected<int64_t, AppError> current_schema_version(Connection& connection) {
    // Looks the table up in sqlite_master first, since a SELECT on a missing schema_version fails
    // when it is prepared. A new database thus answers 0, which places it below the first
    // migration.
    auto row = connection.query_one(
        "SELECT EXISTS(SELECT 1 FROM sqlite_master WHERE type='table' AND name='schema_version')");
    if (!row)
        return std::unexpected(row.error());
    auto exists = row->get<int64_t>(0);
    if (!exists)
        return std::unexpected(exists.error());
    if (*exists == 0)
        return 0;
    return max_schema_version(connection);
}

namespace {

// "[("table", 3, "parent", 0), …]" from PRAGMA foreign_key_check, or nothing when clean.
std::expected<std::string, AppError> foreign_key_violations(Connection& connection) {
    auto rows = connection.query("PRAGMA foreign_key_check");
    if (!rows)
        return std::unexpected(rows.error());
    if (rows->empty())
        return std::string();
    std::string list = "[";
    for (size_t i = 0; i < rows->size(); ++i) {
        Row const& row = (*rows)[i];
        // A column that can't be read as asked becomes "" or 0, so one odd value doesn't hide the
        // violation. The rowid, for one, is NULL for a table declared WITHOUT ROWID.
        auto text_at = [&](size_t index) { return row.get<std::string>(index).value_or(""); };
        auto number_at = [&](size_t index) { return row.get<int64_t>(index).value_or(0); };
        if (i > 0)
            list += ", ";
        list += fmt::format("({}, {}, {}, {})", debug_quoted(text_at(0)), number_at(1), debug_quoted(text_at(2)), number_at(3));
    }
    return list + "]";
}

// Steps 3 to 7 of one migration: inside one transaction, committed only when its script,
// its version row and the foreign-key check all succeeded.
std::expected<void, AppError> apply_one(Connection& connection, Migration const& migration) {
    // Each early return below leaves before commit(), so the script's changes and the version row
    // disappear together.
    auto transaction = connection.begin(TransactionKind::Deferred);
    if (!transaction)
        return std::unexpected(transaction.error());
    auto script = connection.execute_batch(migration.sql);
    if (!script)
        return script;
    // Recorded in the script's own transaction, so the schema and its recorded version can't drift
    // apart if the program stops midway. The version is the primary key: one already present makes
    // this insert, and so the migration, fail.
    std::array<Value, 3> row{Value(migration.version), Value(migration.name), Value(now_ms())};
    auto recorded =
        connection.execute_positional("INSERT INTO schema_version (version, name, applied_at) VALUES (?1, ?2, ?3)", row);
    if (!recorded)
        return std::unexpected(recorded.error());
    // Enforcement is off while the script runs, so broken references surface only through this
    // check, which must come before the commit. It scans the whole database: a violation older
    // than this migration blocks it too.
    auto violations = foreign_key_violations(connection);
    if (!violations)
        return std::unexpected(violations.error());
    if (!violations->empty()) {
        auto text = fmt::format("FK violations after migration {} ({}): {}", migration.version, migration.name,
                                *violations);
        log::error(migrations_target, "{}", text);
        return std::unexpected(AppError::db(text)); // the transaction rolls back as it goes
    }
    return transaction->commit();
}

} // namespace

std::expected<void, AppError> apply_migrations(Connection& connection, std::span<Migration const> migrations) {
    auto created = connection.execute_batch("CREATE TABLE IF NOT EXISTS schema_version (\n"
                                            "    version    INTEGER PRIMARY KEY,\n"
                                            "    name       TEXT NOT NULL,\n"
                                            "    applied_at INTEGER NOT NULL\n"
                                            ")");
    if (!created)
        return created;
    // Read once, before the loop, and not refreshed: with 46 recorded, 47 and 48 run and the
    // earlier ones are skipped. The loop follows the span's order without sorting it.
    auto current = max_schema_version(connection);
    if (!current)
        return std::unexpected(current.error());

    for (auto const& migration : migrations) {
        if (migration.version <= *current)
            continue;
        log::info(migrations_target, "Applying migration {:03} ({})", migration.version, migration.name);
        // Outside any transaction: SQLite ignores this pragma inside one. With it off, a
        // script that rebuilds a referenced table does not cascade into its referrers.
        std::expected<void, AppError> result = connection.execute_batch("PRAGMA foreign_keys = OFF;");
        if (result)
            result = apply_one(connection, migration);
        // Runs whether or not the migration succeeded, and before its result is looked at, so a
        // failed script doesn't leave the connection with enforcement off. If this statement
        // fails, its error is returned in place of the migration's.
        auto restored = connection.execute_batch("PRAGMA foreign_keys = ON;");
        if (!restored)
            return restored;
        if (!result)
            return result;
    }
    return {};
}

std::expected<void, AppError> run_migrations_up_to(Connection& connection, int64_t target) {
    auto all = embedded_migrations();
    // Cuts the list at the first version above the target, which relies on ascending order: a
    // target of 46 leaves out 47 and 48. A target beyond the last version keeps the whole list,
    // and one below the first gives an empty span, for which apply_migrations still creates
    // schema_version.
    auto end = std::find_if(all.begin(), all.end(), [&](Migration const& m) { return m.version > target; });
    return apply_migrations(connection, std::span<Migration const>(all.begin(), end));
}

std::expected<void, AppError> backup_before_migration(Connection& connection, std::filesystem::path const& db_path,
                                                      int64_t version_found) {
    namespace fs = std::filesystem;
    // The copy must hold every committed page, so the WAL is folded into the file first.
    auto checkpoint = connection.query_one("PRAGMA wal_checkpoint(TRUNCATE)");
    if (!checkpoint)
        return std::unexpected(checkpoint.error());

    // A bare file name has an empty parent path, which can't be listed further down; "." names the
    // same folder.
    fs::path folder = db_path.has_parent_path() ? db_path.parent_path() : fs::path(".");
    std::string prefix = db_path.filename().string() + ".avant-maj-";
    // For a file data.db found at version 46, the name is data.db.avant-maj-v46-v48- followed by
    // the time in milliseconds. The listing below recognises copies by this prefix, so the two
    // must change together.
    fs::path copy =
        folder / fmt::format("{}v{}-v{}-{}", prefix, version_found, LATEST_SCHEMA_VERSION, now_ms());
    std::error_code ec;
    fs::copy_file(db_path, copy, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        log::error(pool_target, "copie de sûreté impossible ({}) : {}", copy.string(), ec.message());
        return std::unexpected(AppError::internal(ec.message()));
    }
    log::info(pool_target, "copie de sûreté avant migration : {}", copy.string());

    struct Copy {
        fs::path path;
        fs::file_time_type modified;
    };
    std::vector<Copy> copies;
    // From here on the new copy exists and is listed with the older ones, so it counts among the
    // three kept. A folder that can't be listed still makes the call fail, though the copy was
    // written.
    fs::directory_iterator entries(folder, ec);
    if (ec) {
        log::error(pool_target, "lecture du dossier impossible ({}) : {}", folder.string(), ec.message());
        return std::unexpected(AppError::internal(ec.message()));
    }
    for (auto const& entry : entries) {
        std::string name = entry.path().filename().string();
        // Side files share the prefix but are not copies: counted here, they would take places
        // among the three and push real copies out.
        if (!name.starts_with(prefix) || name.ends_with("-wal") || name.ends_with("-shm"))
            continue;
        std::error_code time_error;
        auto modified = fs::last_write_time(entry.path(), time_error);
        // A copy whose time can't be read is left out of the ranking, and so is not deleted
        // either.
        if (time_error)
            continue;
        copies.push_back(Copy{entry.path(), modified});
    }
    // Newest first; copies of the same instant fall back on the time in their name.
    std::sort(copies.begin(), copies.end(), [](Copy const& a, Copy const& b) {
        if (a.modified != b.modified)
            return a.modified > b.modified;
        return a.path.filename().string() > b.path.filename().string();
    });
    // Indexes 0 to 2 are kept; with five copies, those at 3 and 4 go. Side files are removed
    // before their copy: if the work stops in between, the copy is still found by the next call,
    // whereas orphaned side files would be skipped by the filter above. A failed removal doesn't
    // fail the backup.
    for (size_t i = 3; i < copies.size(); ++i) {
        std::error_code ignored;
        fs::remove(fs::path(copies[i].path.string() + "-wal"), ignored);
        fs::remove(fs::path(copies[i].path.string() + "-shm"), ignored);
        fs::remove(copies[i].path, ignored);
    }
    return {};
}

} // namespace varelix::db
