// Login, access restore, profile read and update, and password change.
#include "auth/operations.h"

#include "auth/account_checks.h"
#include "auth/argon2_params.h"
#include "auth/envelope_crypto.h"
#include "auth/kdf.h"
#include "auth/key_envelopes.h"
#include "auth/recovery_phrase.h"
#include "core/time.h"
#include "core/unicode_text.h"
#include "db/database.h"
#include "db/read_columns.h"

#include <sqlite3.h>

#include <array>

namespace varelix {

namespace {

// Login and restore follow one path: read both key files, unwrap the data key from an envelope,
// open the database with it, find the user, and only then install the session in AuthState.
// Profile reads and updates need that session and work through a connection bound to its tenant,
// without reading the key files. A password change needs the session too but works on the key
// files: the data key stays the same and is wrapped again under the new password, so the stored
// data is not rewritten. Each step returns a std::expected that is checked before the next step
// uses its value.
constexpr std::string_view read_profile_sql =
    "SELECT display_name, email, created_at, updated_at FROM wardel_users WHERE tenant_id = :tenant AND id = :id";
// One statement for each combination of fields, so a field the caller left out keeps its column as
// it is. The placeholders must match what update_profile binds; :tenant is not among those values
// and is left to the tenant-scoped connection.
constexpr std::string_view update_both_sql =
    "UPDATE wardel_users SET display_name = :display_name, email = :email, updated_at = :updated_at "
    "WHERE tenant_id = :tenant AND id = :id";
constexpr std::string_view update_name_sql =
    "UPDATE wardel_users SET display_name = :display_name, updated_at = :updated_at "
    "WHERE tenant_id = :tenant AND id = :id";
constexpr std::string_view update_email_sql =
    "UPDATE wardel_users SET email = :email, updated_at = :updated_at WHERE tenant_id = :tenant AND id = :id";

std::filesystem::path envelopes_path(AuthState const& state) { return state.auth_dir() / "key_envelopes.json"; }
std::filesystem::path params_path(AuthState const& state) { return state.auth_dir() / "argon2_params.json"; }

// The error_code overload does not throw: a missing path, a folder or a failed lookup all come
// back as false.
bool database_file_present(std::filesystem::path const& db_path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(db_path, ec);
}

// Opening an existing database with a freshly unwrapped key, then the tenant and a
// connection: the shared tail of login and restore. Never creates a database.
struct OpenedDatabase {
    db::PoolHandle pool;
    Uuid tenant_id{};
};

std::expected<OpenedDatabase, AuthError> open_existing_database(AuthState const& state, SecretBytes const& dek) {
    auto pool = db::open_database(state.db_path(), dek, db::OpenMode::MustExist);
    if (!pool) {
        // Gives the same error as the callers' own presence check, which covers a file that
        // disappears between that check and the opening.
        if (pool.error().kind == AppError::Kind::NotFound)
            return std::unexpected(database_missing_error(state.db_path()));
        return std::unexpected(AuthError::database("init pool failed: " + pool.error().display()));
    }
    auto tenant_id = db::read_tenant_id(**pool);
    if (!tenant_id)
        return std::unexpected(AuthError::database("read tenant_id: " + tenant_id.error().display()));
    return OpenedDatabase{std::move(*pool), *tenant_id};
}

// What a profile command works on: the session's user and a connection bound to its tenant.
struct ProfileAccess {
    Uuid user_id{};
    db::TenantScopedConn conn;
};

// Fails with the error of tenant_context() unchanged, while a connection failure is wrapped as a
// database error with its own prefix.
std::expected<ProfileAccess, AuthError> profile_access(AuthState const& state, Uuid const& user_id) {
    auto context = tenant_context(state);
    if (!context)
        return std::unexpected(context.error());
    auto conn = db::tenant_scoped_conn(*context);
    if (!conn)
        return std::unexpected(AuthError::database("tenant conn: " + conn.error().display()));
    return ProfileAccess{user_id, std::move(*conn)};
}

// Keeps three outcomes apart: a failed query is a database error, a query without a row is
// user_not_found, and a row becomes the profile.
std::expected<UserProfile, AuthError> read_profile(db::TenantScopedConn& conn, Uuid const& user_id) {
    auto row = conn.query_optional(read_profile_sql, {{":id", user_id}});
    if (!row)
        return std::unexpected(AuthError::database("get_profile query: " + row.error().display()));
    if (!*row)
        return std::unexpected(AuthError::user_not_found());
    UserProfile profile;
    profile.user_id = user_id;
    // The targets must stay in the column order of read_profile_sql: display_name, email,
    // created_at, updated_at. The id is not selected, so it is set from the argument above.
    auto read = db::read_columns(**row, profile.display_name, profile.email, profile.created_at, profile.updated_at);
    if (!read)
        return std::unexpected(AuthError::database("get_profile query: " + read.error().display()));
    return profile;
}

// The data key behind `envelope`, opened with `secret`. A failed decryption is `refused`,
// the command's own word for a wrong secret; a damaged file or a failed derivation comes
// back as it is.
std::expected<SecretBytes, AuthError> unwrap_data_key(Envelope const& envelope, std::span<uint8_t const> secret,
                                                       Argon2Params const& params, AuthError refused) {
    auto dek = open_envelope_with_secret(envelope, secret, params);
    // Only these two kinds are replaced. With a wrong password, login thus reports
    // InvalidCredentials, and with a wrong phrase, restore reports an invalid recovery phrase.
    if (!dek && (dek.error().kind == AuthError::Kind::EnvelopeAuthFailed ||
                 dek.error().kind == AuthError::Kind::EnvelopeCrypto))
        return std::unexpected(std::move(refused));
    return dek;
}

// Both key files of the installation as read, the envelopes first.
struct KeyFiles {
    KeyEnvelopesFile envelopes;
    Argon2Params params;
};

// When both files are damaged, the caller sees the error of the envelopes.
std::expected<KeyFiles, AuthError> read_key_files(AuthState const& state) {
    auto envelopes = read_key_envelopes_file(envelopes_path(state));
    if (!envelopes)
        return std::unexpected(envelopes.error());
    auto params = read_argon2_params(params_path(state));
    if (!params)
        return std::unexpected(params.error());
    return KeyFiles{std::move(*envelopes), *params};
}

// The key files, and the data key of their primary envelope opened with the account
// password: the shared head of login and password change. InvalidCredentials for a wrong
// password or a file without a primary envelope.
struct UnlockedKeys {
    KeyFiles files;
    SecretBytes data_key;
};

std::expected<UnlockedKeys, AuthError> unlock_with_password(AuthState const& state, SecretBytes const& password) {
    auto files = read_key_files(state);
    if (!files)
        return std::unexpected(files.error());
    // Points into files->envelopes, so it must not be used once files has been moved into the
    // result below.
    auto const* primary = find_envelope_by_role(files->envelopes.envelopes, "primary");
    if (!primary)
        return std::unexpected(AuthError::invalid_credentials());
    auto dek = unwrap_data_key(*primary, password.bytes(), files->params, AuthError::invalid_credentials());
    if (!dek)
        return std::unexpected(dek.error());
    return UnlockedKeys{std::move(*files), std::move(*dek)};
}

} // namespace

AuthError database_missing_error(std::filesystem::path const& db_path) {
    return AuthError::database("base de données introuvable : " + db_path.string());
}

std::expected<UserProfile, AuthError> login(AuthState const& state, std::string_view email_typed,
                                            SecretBytes password) {
    if (key_files_missing(state.auth_dir())) {
        // Same cost as a real attempt, so a missing account is not told apart by timing.
        std::array<uint8_t, salt_size> const zero_salt{};
        // No stored parameters are at hand here, so the defaults set the cost. The derived key is
        // dropped, and the answer is the one a wrong password gets.
        auto discarded = derive_kek(password.bytes(), zero_salt, default_argon2_params());
        (void)discarded;
        return std::unexpected(AuthError::invalid_credentials());
    }
    // The password is proved before the database is looked for, so a wrong one yields
    // InvalidCredentials even when the database file is absent.
    auto unlocked = unlock_with_password(state, password);
    if (!unlocked)
        return std::unexpected(unlocked.error());
    if (!database_file_present(state.db_path()))
        return std::unexpected(database_missing_error(state.db_path()));

    auto opened = open_existing_database(state, unlocked->data_key);
    if (!opened)
        return std::unexpected(opened.error());
    // update_profile stores addresses after the same normalisation, so the lookup must apply it to
    // what was typed.
    auto const email = normalise_email(email_typed);
    std::optional<UserProfile> user;
    {
        // The inner scope ends the use of this connection before the pool is moved into the
        // session.
        auto connection = opened->pool->get();
        if (!connection)
            return std::unexpected(AuthError::database(connection.error().message));
        auto found = find_user_by_email(**connection, opened->tenant_id, email);
        // The extended code describes the latest call on this connection, so it is read while the
        // connection is still held and before anything else runs on it.
        if (!found)
            return std::unexpected(user_insert_error(found.error(), sqlite3_extended_errcode((*connection)->handle())));
        user = std::move(*found);
    }
    // An unknown address gets the same error as a wrong password, so the answer does not tell
    // which of the two was wrong.
    if (!user)
        return std::unexpected(AuthError::invalid_credentials());
    // Comes last because it gives away the data key and the pool; neither may be used afterwards.
    // A failure in any earlier step returns without installing a session.
    auto installed = auth_state_install_session(state, user->user_id, std::move(unlocked->data_key),
                                                std::move(opened->pool), opened->tenant_id);
    if (!installed)
        return std::unexpected(installed.error());
    return std::move(*user);
}

std::expected<UserProfile, AuthError> restore_with_recovery(AuthState const& state, std::string_view phrase_typed,
                                                            SecretBytes new_password) {
    // Refused before any key file is read or any derivation is paid for.
    if (new_password.empty())
        return std::unexpected(AuthError::invalid_input("Nouveau mot de passe obligatoire"));
    if (key_files_missing(state.auth_dir()))
        return std::unexpected(AuthError::invalid_credentials());
    // A phrase that does not parse and a phrase that fails to open the envelope give the same
    // error.
    auto phrase = parse_recovery_phrase(phrase_typed);
    if (!phrase)
        return std::unexpected(AuthError::invalid_recovery_phrase());
    auto files = read_key_files(state);
    if (!files)
        return std::unexpected(files.error());
    // Unlike an absent primary envelope at login, an absent recovery envelope is reported as an
    // invalid file, not as a wrong secret.
    auto const* recovery = find_envelope_by_role(files->envelopes.envelopes, "recovery");
    if (!recovery)
        return std::unexpected(AuthError::envelopes_file_invalid("enveloppe recovery absente"));
    // The lambda bounds the life of the second copy of the phrase: `secret` is destroyed on
    // return, before the phrase itself is wiped.
    auto dek = [&] {
        auto secret = secret_from_bytes(phrase->bytes());
        return unwrap_data_key(*recovery, secret.bytes(), files->params, AuthError::invalid_recovery_phrase());
    }();
    // Placed before the error check so that the phrase is wiped whether or not the envelope
    // opened.
    phrase->wipe();
    if (!dek)
        return std::unexpected(dek.error());
    // Before the envelope file changes: without its database, a restore must leave
    // everything as it was.
    if (!database_file_present(state.db_path()))
        return std::unexpected(database_missing_error(state.db_path()));

    // The same data key is wrapped under the new password, so the existing database still opens
    // with it.
    auto rewrapped = rewrap_primary_envelope(*dek, new_password.bytes(), files->params, files->envelopes);
    if (!rewrapped)
        return std::unexpected(rewrapped.error());
    // Once this write succeeds the new password is in force, whatever the steps below return.
    auto written = write_key_envelopes_file(envelopes_path(state), *rewrapped);
    if (!written)
        return std::unexpected(written.error());

    auto opened = open_existing_database(state, *dek);
    if (!opened)
        return std::unexpected(opened.error());
    std::optional<UserProfile> user;
    {
        auto connection = opened->pool->get();
        if (!connection)
            return std::unexpected(AuthError::database(connection.error().message));
        // A restore is given no email address, so the user comes from the tenant's records instead
        // of a lookup by address.
        auto found = first_user_profile(**connection, opened->tenant_id);
        if (!found)
            return std::unexpected(AuthError::database(found.error().message));
        user = std::move(*found);
    }
    // The phrase has already been accepted at this point, so an empty user table is a database
    // error and not a refused secret.
    if (!user)
        return std::unexpected(AuthError::database("base ouverte mais aucun utilisateur trouvé"));
    // As in login, the key and the pool change owner here and must not be used below.
    auto installed =
        auth_state_install_session(state, user->user_id, std::move(*dek), std::move(opened->pool), opened->tenant_id);
    if (!installed)
        return std::unexpected(installed.error());
    return std::move(*user);
}

std::expected<UserProfile, AuthError> get_profile(AuthState const& state) {
    auto user_id = auth_state_session_user_id(state);
    if (!user_id)
        return std::unexpected(user_id.error());
    auto access = profile_access(state, *user_id);
    if (!access)
        return std::unexpected(access.error());
    return read_profile(access->conn, *user_id);
}

// An absent argument means "leave unchanged", which differs from an empty one: an empty name is
// refused.
std::expected<UserProfile, AuthError> update_profile(AuthState const& state, std::optional<std::string> display_name,
                                                     std::optional<std::string> email) {
    auto user_id = auth_state_session_user_id(state);
    if (!user_id)
        return std::unexpected(user_id.error());
    if (display_name) {
        // The trimmed form is both checked and stored: "  Ana  " is saved as "Ana", and a name
        // made only of spaces becomes empty and is rejected.
        display_name = trim_white_space(*display_name);
        if (display_name->empty())
            return std::unexpected(AuthError::invalid_input("Nom d'affichage non vide requis"));
    }
    if (email) {
        // Normalised first so that the validity check judges the exact text that will be stored.
        email = normalise_email(*email);
        if (!is_valid_email(*email))
            return std::unexpected(AuthError::invalid_input("Format email invalide"));
    }
    // Nothing to change: the current profile is returned and updated_at keeps its value.
    if (!display_name && !email)
        return get_profile(state);

    auto const updated_at = now_ms();
    auto access = profile_access(state, *user_id);
    if (!access)
        return std::unexpected(access.error());
    // These two appear in all three statements; the optional fields are added only when given.
    // With a name alone the list holds :updated_at, :id and :display_name, which is exactly what
    // update_name_sql expects beside the tenant.
    db::Params params{{":updated_at", updated_at}, {":id", *user_id}};
    std::string_view sql = update_both_sql;
    if (display_name)
        params.push_back({":display_name", *display_name});
    if (email)
        params.push_back({":email", *email});
    // Both fields cannot be absent here because of the early return above, so one test for each
    // settles the choice.
    if (!email)
        sql = update_name_sql;
    else if (!display_name)
        sql = update_email_sql;
    // The result is tested for failure only. An update that matches no row shows up in the read
    // below as user_not_found.
    auto changed = access->conn.execute(sql, params);
    // The extended code must be read before another statement runs on this connection and replaces
    // it.
    if (!changed)
        return std::unexpected(user_insert_error(
            changed.error(), sqlite3_extended_errcode(access->conn.connection().handle()), "update_profile: Database error: "));
    // Reads the row back over the same connection, so the caller receives the stored values rather
    // than its own input.
    return read_profile(access->conn, *user_id);
}

std::expected<void, AuthError> change_password(AuthState const& state, SecretBytes old_password,
                                               SecretBytes new_password) {
    if (new_password.empty())
        return std::unexpected(AuthError::invalid_input("Nouveau mot de passe obligatoire"));
    // Only the existence of a session matters here; the id is not used further. The old password
    // must still open the primary envelope below.
    auto user_id = auth_state_session_user_id(state);
    if (!user_id)
        return std::unexpected(user_id.error());
    auto unlocked = unlock_with_password(state, old_password);
    if (!unlocked)
        return std::unexpected(unlocked.error());
    auto rewrapped = rewrap_primary_envelope(unlocked->data_key, new_password.bytes(), unlocked->files.params,
                                             unlocked->files.envelopes);
    // The key is no longer needed once it is wrapped again, and wiping it before the check covers
    // the failure path as well.
    unlocked->data_key.wipe();
    if (!rewrapped)
        return std::unexpected(rewrapped.error());
    // This write is the only lasting change, so every earlier return leaves the old password in
    // force.
    return write_key_envelopes_file(envelopes_path(state), *rewrapped);
}

} // namespace varelix
