// create_backup and auto_backup. The database copy and the file being written get unique
// names created exclusively beside the destination, and only those are ever deleted, so a
// planted link or a file of the same name is never followed or removed.
#include "backup/create.h"

#include "backup/backup_format.h"
#include "backup/backup_paths.h"
#include "backup/capped_read.h"
#include "backup/log_target.h"
#include "core/atomic_write.h"
#include "core/own_folders.h"
#include "core/unicode_text.h"
#include "db/file_snapshot.h"
#include "logfile/log.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <unistd.h>
#include <vector>

namespace varelix::backup {

namespace fs = std::filesystem;

namespace {

AppError auth_failure(AuthError const& error) { return app_error_from_auth_error(error); }

std::string path_text(fs::path const& path) { return utf8_lossy(path.native()); }

// The database copy: an empty file created exclusively (VACUUM INTO accepts an empty
// target), removed whatever happens once it has been read.
class DatabaseCopy {
public:
    static std::expected<DatabaseCopy, AppError> reserve(fs::path const& destination) {
        auto stem = destination;
        stem.replace_extension("db.tmp");
        auto created = create_unique_file(stem);
        if (!created)
            return std::unexpected(AppError::internal(std::strerror(created.error())));
        ::close(created->fd);
        return DatabaseCopy(created->path);
    }
    DatabaseCopy(DatabaseCopy&& other) noexcept : m_path(std::exchange(other.m_path, {})) {}
    DatabaseCopy& operator=(DatabaseCopy&&) = delete;
    ~DatabaseCopy() {
        if (!m_path.empty())
            ::unlink(m_path.c_str());
    }
    [[nodiscard]] fs::path const& path() const { return m_path; }

private:
    explicit DatabaseCopy(fs::path path) : m_path(std::move(path)) {}
    fs::path m_path;
};

std::expected<std::string, AppError> copy_database(db::ConnectionPool& pool, fs::path const& destination) {
    auto copy = DatabaseCopy::reserve(destination);
    if (!copy)
        return std::unexpected(copy.error());
    {
        auto connection = pool.get();
        if (!connection)
            return std::unexpected(connection.error());
        std::array<db::Value, 1> const target{db::Value(path_text(copy->path()))};
        auto vacuumed = (*connection)->execute_positional("VACUUM INTO ?1", target);
        if (!vacuumed)
            return std::unexpected(AppError::db("VACUUM INTO: " + vacuumed.error().message));
    }
    return read_file_capped(copy->path(), MAX_PLAINTEXT_BYTES);
}

// How long the file snapshot waits for its second connection before the copy through the
// engine, which needs one, is taken instead.
constexpr auto SECOND_CONNECTION_WAIT = std::chrono::milliseconds(200);

// The payload's plaintext: the database file itself, read under a read transaction when it
// holds one consistent state (its pages go in as they are, never decrypted and encrypted
// again, each one checked against its code as it is read), or else the engine's VACUUM INTO
// copy read back. Both open with the data key; the first also keeps the database's free pages.
class DatabaseSource {
public:
    static std::expected<DatabaseSource, AppError> take(db::ConnectionPool& pool, fs::path const& destination) {
        DatabaseSource source;
        if (source.take_file_snapshot(pool))
            return source;
        return copied(pool, destination);
    }

    static std::expected<DatabaseSource, AppError> copied(db::ConnectionPool& pool, fs::path const& destination) {
        DatabaseSource source;
        auto copy = copy_database(pool, destination);
        if (!copy)
            return std::unexpected(copy.error());
        source.m_copy = std::move(*copy);
        source.m_size = source.m_copy.size();
        return source;
    }

    DatabaseSource(DatabaseSource&&) noexcept = default;
    DatabaseSource& operator=(DatabaseSource&&) = delete;

    [[nodiscard]] uint64_t size() const { return m_size; }

    // Once. The snapshot's transaction ends as soon as its bytes are in.
    [[nodiscard]] std::expected<void, AppError> fill(std::span<char> into, SecretBytes const& data_key) {
        if (m_snapshot) {
            auto read = m_snapshot->read_checked(into, data_key);
            release_snapshot();
            if (!read) {
                log::warn(BACKUP_LOG_TARGET, "lecture directe de la base impossible, copie par le moteur : {}",
                          read.error().message);
                m_file_read_failed = true;
            }
            return read;
        }
        std::memcpy(into.data(), m_copy.data(), m_copy.size());
        m_copy = {};
        return {};
    }

    // Whether reading the file itself failed (a damaged page, for one): the engine's copy is
    // taken instead. The engine fails on a damaged page in use, and the user hears so, and
    // leaves a damaged free page out.
    [[nodiscard]] bool file_read_failed() const { return m_file_read_failed; }

private:
    DatabaseSource() = default;

    // Any failure on this way only means the other is taken: its own errors are the ones
    // the caller hears.
    bool take_file_snapshot(db::ConnectionPool& pool) {
        auto reader = pool.get();
        if (!reader)
            return false;
        auto folder = pool.get(SECOND_CONNECTION_WAIT);
        if (!folder)
            return false;
        auto snapshot = db::FileSnapshot::take(**reader, **folder);
        if (!snapshot || !*snapshot || (*snapshot)->size() > MAX_PLAINTEXT_BYTES)
            return false;
        m_size = (*snapshot)->size();
        m_reader.emplace(std::move(*reader));
        m_folder.emplace(std::move(*folder));
        m_snapshot.emplace(std::move(**snapshot));
        return true;
    }

    void release_snapshot() {
        m_snapshot.reset();
        m_folder.reset();
        m_reader.reset();
    }

    // Declared before the snapshot, which uses them: destroyed after it.
    std::optional<db::PooledConnection> m_reader;
    std::optional<db::PooledConnection> m_folder;
    std::optional<db::FileSnapshot> m_snapshot;
    std::string m_copy;
    uint64_t m_size = 0;
    bool m_file_read_failed = false;
};

std::mutex& folder_lock(fs::path const& folder) {
    static std::mutex guard;
    static std::map<fs::path, std::unique_ptr<std::mutex>> locks;
    std::error_code ec;
    auto key = fs::weakly_canonical(folder, ec);
    if (ec)
        key = folder;
    std::lock_guard lock(guard);
    auto& slot = locks[key];
    if (!slot)
        slot = std::make_unique<std::mutex>();
    return *slot;
}

std::tm local_now() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

bool name_taken(fs::path const& candidate) {
    std::error_code ec;
    return fs::symlink_status(candidate, ec).type() != fs::file_type::not_found && !ec;
}

fs::path free_auto_backup_path(fs::path const& folder) {
    auto candidate = folder / auto_backup_file_name(local_now());
    for (uint32_t counter = 2; name_taken(candidate); ++counter)
        candidate = folder / auto_backup_file_name(local_now(), counter);
    return candidate;
}

struct AutoBackupFile {
    AutoBackupStamp stamp;
    std::string name;
};

std::expected<std::vector<AutoBackupFile>, AppError> list_auto_backups(fs::path const& folder) {
    std::error_code ec;
    fs::directory_iterator entries(folder, ec);
    if (ec)
        return std::unexpected(AppError::internal(ec.message()));
    std::vector<AutoBackupFile> found;
    for (auto const& entry : entries) {
        std::error_code entry_ec;
        if (entry.symlink_status(entry_ec).type() != fs::file_type::regular || entry_ec)
            continue;
        auto name = entry.path().filename().native();
        if (auto stamp = parse_auto_backup_name(name))
            found.push_back({std::move(*stamp), std::move(name)});
    }
    return found;
}

// Newest first by the time and counter in their names; the backup just made is always kept.
uint64_t rotate(fs::path const& folder, std::vector<AutoBackupFile> files, std::string const& just_made,
                uint32_t keep) {
    uint32_t const kept_at_most = std::clamp<uint32_t>(keep, 1, MAX_KEPT_AUTO_BACKUPS);
    std::ranges::sort(files, [](auto const& a, auto const& b) { return a.stamp > b.stamp; });
    uint32_t kept = 1;
    uint64_t removed = 0;
    for (auto const& file : files) {
        if (file.name == just_made)
            continue;
        if (kept < kept_at_most) {
            ++kept;
            continue;
        }
        std::error_code ec;
        if (fs::remove(folder / file.name, ec) && !ec)
            ++removed;
    }
    return removed;
}

} // namespace

std::expected<BackupWritten, AppError> create_backup(AuthState const& auth, fs::path const& destination,
                                                    std::vector<fs::path> const& own_folders) {
    if (destination.empty() || !destination.native().starts_with('/'))
        return std::unexpected(AppError::invalid_input("Chemin de destination invalide (absolu requis)"));
    std::vector<fs::path> refused{auth.db_path().parent_path()};
    refused.insert(refused.end(), own_folders.begin(), own_folders.end());
    if (auto allowed = refuse_destination(destination, refused); !allowed)
        return std::unexpected(allowed.error());
    auto live = auth_state_session_database(auth);
    if (!live)
        return std::unexpected(auth_failure(live.error()));
    auto context = tenant_context(auth);
    if (!context)
        return std::unexpected(auth_failure(context.error()));

    std::error_code ec;
    fs::create_directories(destination.parent_path(), ec);
    if (ec)
        return std::unexpected(AppError::internal(ec.message()));
    auto plaintext = DatabaseSource::take(*live->pool, destination);
    if (!plaintext)
        return std::unexpected(plaintext.error());

    auto params = read_argon2_params(auth.auth_dir() / "argon2_params.json");
    if (!params)
        return std::unexpected(auth_failure(params.error()));
    auto envelopes = read_key_envelopes_file(auth.auth_dir() / "key_envelopes.json");
    if (!envelopes)
        return std::unexpected(auth_failure(envelopes.error()));

    SealInputs const inputs{to_hex(context->tenant_id), *params, std::move(*envelopes)};
    uint64_t payload_size = plaintext->size();
    auto sealed = seal_backup_in_place(payload_size, inputs, live->key,
                                       [&](std::span<char> into) { return plaintext->fill(into, live->key); });
    if (plaintext->file_read_failed()) {
        auto copied = DatabaseSource::copied(*live->pool, destination);
        if (!copied)
            return std::unexpected(copied.error());
        payload_size = copied->size();
        sealed = seal_backup_in_place(payload_size, inputs, live->key,
                                      [&](std::span<char> into) { return copied->fill(into, live->key); });
    }
    if (!sealed)
        return std::unexpected(sealed.error());
    auto in_progress = destination;
    in_progress.replace_extension("varelix-backup.new");
    if (auto written = write_file_atomically(destination, sealed->bytes, in_progress); !written)
        return std::unexpected(AppError::internal(written.error()));

    log::info(BACKUP_LOG_TARGET, "Backup cr\u00e9\u00e9 : {} ({} bytes, payload {} bytes)", path_text(destination),
              sealed->bytes.size(), payload_size);
    return BackupWritten{path_text(destination), sealed->bytes.size(), sealed->created_at};
}

std::expected<AutoBackupWritten, AppError> auto_backup(AuthState const& auth, fs::path const& folder, uint32_t keep,
                                                      std::vector<fs::path> const& own_folders) {
    if (has_nul(folder.native()))
        return std::unexpected(AppError::invalid_input(std::string(NUL_IN_PATH_TEXT)));
    if (folder.empty() || !folder.native().starts_with('/'))
        return std::unexpected(AppError::invalid_input("dossier de sauvegarde invalide"));
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return std::unexpected(AppError::not_found("FOLDER_UNAVAILABLE"));

    std::lock_guard serialised(folder_lock(folder));
    auto destination = free_auto_backup_path(folder);
    auto written = create_backup(auth, destination, own_folders);
    if (!written)
        return std::unexpected(written.error());
    auto files = list_auto_backups(folder);
    if (!files)
        return std::unexpected(files.error());
    auto removed = rotate(folder, std::move(*files), destination.filename().native(), keep);
    return AutoBackupWritten{std::move(*written), removed};
}

} // namespace varelix::backup
