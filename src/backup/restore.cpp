// inspect_backup and restore_backup.
#include "backup/restore.h"

#include "auth/argon2_params.h"
#include "auth/envelope_crypto.h"
#include "auth/key_envelopes.h"
#include "auth/recovery_phrase.h"
#include "backup/backup_format.h"
#include "backup/capped_read.h"
#include "backup/log_target.h"
#include "backup/staging_folder.h"
#include "core/atomic_write.h"
#include "core/fs_util.h"
#include "core/ids.h"
#include "core/private_files.h"
#include "core/time.h"
#include "core/unicode_text.h"
#include "db/database.h"
#include "logfile/log.h"

#include <mutex>

namespace varelix::backup {

namespace fs = std::filesystem;

namespace {

// Summarises a backup from its header, and restores one onto a computer that has no installation.
// A restore unwraps the data key with the password or recovery phrase, opens the payload with it,
// and writes the database and key files into a staging folder. The staged database is opened and
// checked there before anything moves to its final path, so a wrong secret or a mismatched tenant
// leaves no live file behind. The session is installed last, on the database reopened at its final
// place.
constexpr std::string_view ARGON2_FILE = "argon2_params.json";
constexpr std::string_view ENVELOPES_FILE = "key_envelopes.json";

// A restored database normally brings the row of the computer it came from, so the conflict branch
// overwrites it; "excluded" is the row the insert offered. Without such a row the insert creates
// it.
constexpr std::string_view RENEW_INSTALLATION_ID_SQL =
    "INSERT INTO app_settings (key, value_json, updated_at) VALUES ('installation_id', ?1, ?2) "
    "ON CONFLICT(key) DO UPDATE SET value_json = excluded.value_json, updated_at = excluded.updated_at";

AppError installation_present() {
    return AppError::invalid_input(
        "Une base VARELIX existe d\u00e9j\u00e0 sur ce poste. La restauration ne remplace jamais une installation "
        "\u2014 d\u00e9placez/renommez d'abord le dossier de donn\u00e9es existant.");
}

// Links are not followed, so even a dangling link counts as present. An error other than "not
// found" counts too, which makes the restore refuse when it cannot tell.
bool entry_present(fs::path const& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found;
}

// Appends to the whole name, as SQLite names its companions: "a.db" gives "a.db-wal". Replacing
// the extension would lose the ".db".
fs::path with_suffix(fs::path const& path, std::string_view suffix) {
    auto out = path;
    out += suffix;
    return out;
}

// The database, its journals and the key files: any of them means an installation is here.
bool installation_here(AuthState const& auth) {
    // A journal counts even without its database, because SQLite could apply it to a restored file
    // of the same name.
    auto const& db = auth.db_path();
    for (auto const& path : {db, with_suffix(db, "-wal"), with_suffix(db, "-shm"), with_suffix(db, "-journal"),
                             auth.auth_dir() / ARGON2_FILE, auth.auth_dir() / ENVELOPES_FILE})
        if (entry_present(path))
            return true;
    return false;
}

// Opens the chosen envelope with the password as typed or with the parsed recovery phrase. A
// phrase that does not parse and a secret that does not fit give the same message, while other
// failures keep their own error.
std::expected<SecretBytes, AppError> unwrap_data_key(Envelope const& envelope, SecretBytes const& secret,
                                                      Argon2Params const& params, bool use_recovery) {
    std::string_view const refused = use_recovery ? "Phrase de r\u00e9cup\u00e9ration incorrecte pour cette sauvegarde"
                                                  : "Mot de passe incorrect pour cette sauvegarde";
    // Both ways yield a separate SecretBytes, so a single wipe below serves either one and the
    // caller's secret stays the caller's to wipe.
    auto derivation_secret = [&]() -> std::expected<SecretBytes, AppError> {
        if (!use_recovery)
            return secret.clone();
        auto phrase = parse_recovery_phrase(secret.view());
        if (!phrase)
            return std::unexpected(AppError::invalid_input(std::string(refused)));
        return std::move(*phrase);
    }();
    if (!derivation_secret)
        return std::unexpected(derivation_secret.error());
    auto dek = open_envelope_with_secret(envelope, derivation_secret->bytes(), params);
    // Before the result is looked at, so the error returns are covered as well.
    derivation_secret->wipe();
    if (!dek) {
        auto kind = dek.error().kind;
        if (kind == AuthError::Kind::EnvelopeAuthFailed || kind == AuthError::Kind::EnvelopeCrypto)
            return std::unexpected(AppError::invalid_input(std::string(refused)));
        return std::unexpected(app_error_from_auth_error(dek.error()));
    }
    return std::move(*dek);
}

AppError open_failure(AppError const& error) { return AppError::db("ouverture base restaur\u00e9e: " + error.display()); }

// Opens the staged database as the program will, and makes it this computer's own: the
// header's tenant, a new installation id, and the user the session will belong to.
std::expected<UserProfile, AppError> check_staged_database(fs::path const& db_path, SecretBytes const& dek,
                                                           std::string_view header_tenant, Uuid& tenant_id) {
    // MustExist makes a missing staged file an error instead of a new, empty database.
    auto pool = db::open_database(db_path, dek, db::OpenMode::MustExist);
    if (!pool)
        return std::unexpected(open_failure(pool.error()));
    auto read_tenant = db::read_tenant_id(**pool);
    if (!read_tenant)
        return std::unexpected(
            app_error_from_auth_error(AuthError::database("read tenant_id: " + read_tenant.error().display())));
    // The header carries the tenant as hex text, so the database's id is converted before
    // comparing. A mismatch ends the check before the installation id is written.
    if (to_hex(*read_tenant) != header_tenant)
        return std::unexpected(AppError::internal("tenant de la base restaur\u00e9e \u2260 tenant du header"));
    tenant_id = *read_tenant;

    // Declared after the pool and so returned before the pool is destroyed. Both are gone when
    // this function ends, which leaves the staged files closed for the move.
    auto connection = (*pool)->get();
    if (!connection)
        return std::unexpected(connection.error());
    auto installation_id = new_id();
    // The column holds JSON, so the id gets its own quotes: abc is stored as "abc".
    std::array<db::Value, 2> const values{db::Value("\"" + installation_id + "\""), db::Value(now_ms())};
    if (auto renewed = (*connection)->execute_positional(RENEW_INSTALLATION_ID_SQL, values); !renewed)
        return std::unexpected(renewed.error());
    log::info(BACKUP_LOG_TARGET, "installation_id r\u00e9g\u00e9n\u00e9r\u00e9 apr\u00e8s restore : {}",
              installation_id);
    auto user = first_user_profile(**connection, tenant_id);
    if (!user)
        return std::unexpected(AppError::db(user.error().message));
    // The query worked but found no row; without a user there is nobody to open the session for.
    if (!*user)
        return std::unexpected(AppError::db("base restaur\u00e9e ouverte mais aucun utilisateur trouv\u00e9"));
    return std::move(**user);
}

// Held for the whole restore, so two restores in this process cannot both find the place empty and
// then both fill it.
std::mutex restore_mutex;

} // namespace

// Loads the whole file under the cap but opens no payload, so the size reported is the one the
// header states and success does not show that a secret will fit.
std::expected<BackupSummary, AppError> inspect_backup(fs::path const& path) {
    auto file = read_file_capped(path, MAX_BACKUP_FILE_BYTES);
    if (!file)
        return std::unexpected(file.error());
    auto parsed = parse_backup_header(*file);
    if (!parsed)
        return std::unexpected(parsed.error());
    auto const& header = parsed->header;
    return BackupSummary{header.created_at, header.app_version, header.payload.size, header.format_version};
}

std::expected<UserProfile, AppError> restore_backup(AuthState const& auth, fs::path const& path, SecretBytes secret,
                                                    bool use_recovery) {
    // Taken before the first look for an installation, which would otherwise be out of date once
    // another restore finished.
    std::lock_guard one_at_a_time(restore_mutex);
    if (installation_here(auth))
        return std::unexpected(installation_present());
    auto file = read_file_capped(path, MAX_BACKUP_FILE_BYTES);
    if (!file)
        return std::unexpected(file.error());
    auto parsed = parse_backup_header(*file);
    if (!parsed)
        return std::unexpected(parsed.error());
    auto const& header = parsed->header;
    auto const* envelope = find_envelope_by_role(header.key_envelopes.envelopes, use_recovery ? "recovery" : "primary");
    if (!envelope)
        return std::unexpected(AppError::invalid_input("sauvegarde invalide : enveloppe manquante"));
    // These costs come from the backup file, so they are bounded before the key derivation spends
    // memory and time on them.
    if (auto bounded = check_argon2_params(header.argon2_params); !bounded)
        return std::unexpected(app_error_from_auth_error(bounded.error()));
    auto dek = unwrap_data_key(*envelope, secret, header.argon2_params, use_recovery);
    // Wiped whether or not the key was opened; nothing later needs it, as the data key does the
    // rest.
    secret.wipe();
    if (!dek)
        return std::unexpected(dek.error());
    auto database = open_backup_payload(*file, *parsed, *dek);
    if (!database)
        return std::unexpected(database.error());
    // The file may take up to 537'919'552 bytes and is done with once the payload is open.
    // Clearing alone keeps the capacity, so shrink_to_fit asks for the memory back.
    file->clear();
    file->shrink_to_fit();

    auto data_folder = auth.db_path().parent_path();
    if (auto created = create_private_folders(data_folder); !created)
        return std::unexpected(AppError::internal(created.error()));
    // Staged inside the data folder rather than a temporary one, so the database normally sits on
    // the filesystem where it will stay.
    auto staging = StagingFolder::create(data_folder);
    if (!staging)
        return std::unexpected(staging.error());
    auto staged_db = staging->path() / auth.db_path().filename();
    if (auto written = write_file_atomically(staged_db, database->view()); !written)
        return std::unexpected(AppError::internal(written.error()));
    database->wipe();
    if (auto written = write_argon2_params_file(staging->path() / "auth" / ARGON2_FILE, header.argon2_params);
        !written)
        return std::unexpected(app_error_from_auth_error(written.error()));
    if (auto written = write_key_envelopes_file(staging->path() / "auth" / ENVELOPES_FILE, header.key_envelopes);
        !written)
        return std::unexpected(app_error_from_auth_error(written.error()));

    Uuid tenant_id{};
    // Also writes the new installation id, so the staged files change here and must not be moved
    // earlier.
    auto user = check_staged_database(staged_db, *dek, header.tenant_id, tenant_id);
    if (!user)
        return std::unexpected(user.error());

    // Looked at again because deriving the key and checking the database take time, and the mutex
    // does not hold back other processes.
    if (installation_here(auth))
        return std::unexpected(installation_present());
    if (auto created = create_private_folders(auth.auth_dir()); !created)
        return std::unexpected(AppError::internal(created.error()));
    // The order matters: key files first, then the write-ahead log, and the database last, so a
    // database never appears at its final path ahead of the keys and log it needs. The log may be
    // absent, since SQLite normally deletes it when the last connection closes.
    auto placed = staging->move_into_place({
        {staging->path() / "auth" / ARGON2_FILE, auth.auth_dir() / ARGON2_FILE},
        {staging->path() / "auth" / ENVELOPES_FILE, auth.auth_dir() / ENVELOPES_FILE},
        {with_suffix(staged_db, "-wal"), with_suffix(auth.db_path(), "-wal"), true},
        {staged_db, auth.db_path()},
    });
    if (!placed)
        return std::unexpected(placed.error());

    // A new pool is needed because the check's pool belonged to the staged path and has been
    // closed.
    auto pool = db::open_database(auth.db_path(), *dek, db::OpenMode::MustExist);
    if (!pool)
        return std::unexpected(open_failure(pool.error()));
    // The last use of the data key and the pool, both handed to the session; the tenant id is the
    // one read from the database during the check.
    if (auto installed = auth_state_install_session(auth, user->user_id, std::move(*dek), std::move(*pool), tenant_id);
        !installed)
        return std::unexpected(app_error_from_auth_error(installed.error()));
    log::info(BACKUP_LOG_TARGET, "Restore backup OK depuis {}", utf8_lossy(path.native()));
    return std::move(*user);
}

} // namespace varelix::backup
