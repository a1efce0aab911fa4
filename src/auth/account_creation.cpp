// Account creation: the one path that draws a data key and writes both key files.
//
// Invariant: no file that holds or unlocks existing data is deleted or overwritten. A
// database found without its key files is renamed aside, and so are key files left
// without their partner (an envelopes file whose params file went missing still wraps the
// old data key).
#include "auth/account_checks.h"
#include "auth/argon2_params.h"
#include "auth/envelope_crypto.h"
#include "auth/kdf.h"
#include "auth/key_envelopes.h"
#include "auth/log_targets.h"
#include "auth/operations.h"
#include "auth/random_source.h"
#include "auth/recovery_phrase.h"
#include "core/time.h"
#include "core/unicode_text.h"
#include "db/database.h"
#include "logfile/log.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace varelix {

namespace {

// Creates the account in one pass under the memo's lock: the input is checked, the data key and
// recovery phrase are drawn and the key is wrapped twice before the disk is touched. From there
// the order matters: leftovers are renamed aside, the database is created under the new key, the
// user row goes in, the params file and then the envelopes file are written, and the session is
// installed. A run that stops before the envelopes file leaves an incomplete pair, which the next
// attempt accepts and sets aside.
bool status_readable(std::filesystem::path const& path) {
    struct stat info{};
    return ::stat(path.c_str(), &info) == 0;
}

// `log_text` is a prefix to which the new path is appended. The warning is logged only once the
// rename has succeeded.
std::expected<void, AuthError> rename_aside(std::filesystem::path const& from, std::filesystem::path const& to,
                                            std::string_view log_text) {
    if (::rename(from.c_str(), to.c_str()) != 0)
        return std::unexpected(AuthError::database(std::string("base orpheline non déplacée : ") + std::strerror(errno)));
    log::warn(auth_operations_target, "{}{}", log_text, to.string());
    return {};
}

} // namespace

std::expected<void, AuthError> set_aside_orphan_database(std::filesystem::path const& db_path,
                                                         std::filesystem::path const& auth_dir) {
    // Read once, so that files set aside together carry the same stamp and can be matched later.
    auto const ms = std::to_string(now_ms());
    if (status_readable(db_path)) {
        // The empty suffix is the database itself. SQLite's side files must follow it, since the
        // write-ahead log may hold committed pages not yet copied into the main file.
        for (std::string_view suffix : {"", "-wal", "-shm"}) {
            auto source = db_path;
            source += std::string(suffix);
            if (!status_readable(source))
                continue;
            auto target = db_path;
            // The suffix comes after the stamp: with ms = 1700000000000, app.db-wal becomes
            // app.db.orphelin-1700000000000-wal, the name SQLite looks for beside
            // app.db.orphelin-1700000000000. The renamed set can thus still be opened as one
            // database.
            target += ".orphelin-" + ms + std::string(suffix);
            auto moved = rename_aside(source, target, "base sans enveloppes mise de côté : ");
            if (!moved)
                return moved;
        }
    }
    for (std::string_view name : {"key_envelopes.json", "argon2_params.json"}) {
        auto source = auth_dir / name;
        if (!status_readable(source))
            continue;
        auto target = auth_dir / (std::string(name) + ".orphelin-" + ms);
        auto moved = rename_aside(source, target, "fichier de clés incomplet mis de côté : ");
        if (!moved)
            return moved;
    }
    return {};
}

std::expected<CreateUserResult, AuthError> create_user(AuthState const& state, std::string_view email_typed,
                                                       std::string_view display_name_typed, SecretBytes password) {
    auto& memo = create_user_memo();
    // Held until return: a concurrent call waits, then meets either the remembered result or the
    // key files written meanwhile.
    auto creation_lock = memo.lock();

    auto const email = normalise_email(email_typed);
    auto const display_name = trim_white_space(display_name_typed);
    // Built from the normalised texts, so "Ana" and " Ana " lead to the same entry. The memo is
    // asked before the key files are checked; otherwise repeating a successful call would answer
    // AlreadyInitialized instead of the result holding the recovery phrase.
    auto const key = create_user_memo_key(state.db_path(), email, display_name, password.bytes());
    if (auto remembered = memo.find(key))
        return std::move(*remembered);

    // Refuses only when both files are present. One file alone lets creation go on and is renamed
    // aside further down.
    if (!key_files_missing(state.auth_dir()))
        return std::unexpected(AuthError::already_initialized());
    if (display_name.empty())
        return std::unexpected(AuthError::invalid_input("Nom d'affichage obligatoire"));
    if (email.empty())
        return std::unexpected(AuthError::invalid_input("Email obligatoire"));
    if (!is_valid_email(email))
        return std::unexpected(AuthError::invalid_input("Format email invalide"));
    if (password.empty())
        return std::unexpected(AuthError::invalid_input("Mot de passe obligatoire"));

    SecretBytes dek(data_key_size);
    auto drawn = fill_random({dek.data(), dek.size()});
    if (!drawn)
        return std::unexpected(drawn.error());
    auto phrase = generate_recovery_phrase();
    if (!phrase)
        return std::unexpected(phrase.error());
    auto primary_salt = random_bytes();
    if (!primary_salt)
        return std::unexpected(primary_salt.error());
    auto recovery_salt = random_bytes();
    if (!recovery_salt)
        return std::unexpected(recovery_salt.error());
    // Read once: the same costs must serve both derivations and be recorded in both envelopes and
    // in the params file, or the key could not be derived again.
    auto const params = default_argon2_params();

    auto primary_kek = derive_kek(password.bytes(), *primary_salt, params);
    if (!primary_kek)
        return std::unexpected(primary_kek.error());
    // The lambda bounds the life of the phrase's working copy to this one derivation.
    auto recovery_kek = [&] {
        auto secret = secret_from_bytes(phrase->bytes()); // working copy, wiped on return
        return derive_kek(secret.bytes(), *recovery_salt, params);
    }();
    if (!recovery_kek)
        return std::unexpected(recovery_kek.error());
    // The same data key is wrapped under two independent keys, so either the password or the
    // phrase can recover it. The associated data is authenticated with the ciphertext, so its two
    // labels must equal those stored in the matching envelope below.
    auto primary_wrapped = aead_encrypt(dek, *primary_kek, envelope_aad_v2("password", "primary"));
    if (!primary_wrapped)
        return std::unexpected(primary_wrapped.error());
    auto recovery_wrapped = aead_encrypt(dek, *recovery_kek, envelope_aad_v2("recovery-phrase", "recovery"));
    if (!recovery_wrapped)
        return std::unexpected(recovery_wrapped.error());
    // Both wraps exist, so the wrapping keys are wiped before the database and file work starts.
    primary_kek->wipe();
    recovery_kek->wipe();

    KeyEnvelopesFile envelopes{2, {}};
    envelopes.envelopes.push_back(build_envelope(hyphenated(new_uuid_v7()), "password", "primary", *primary_salt,
                                                 params, primary_wrapped->ciphertext, primary_wrapped->nonce));
    envelopes.envelopes.push_back(build_envelope(hyphenated(new_uuid_v7()), "recovery-phrase", "recovery",
                                                 *recovery_salt, params, recovery_wrapped->ciphertext,
                                                 recovery_wrapped->nonce));

    // Must come before the open: a database left at this path would be encrypted under a key other
    // than the one just drawn.
    auto aside = set_aside_orphan_database(state.db_path(), state.auth_dir());
    if (!aside)
        return std::unexpected(aside.error());
    auto pool = db::open_database(state.db_path(), dek, db::OpenMode::CreateIfMissing);
    if (!pool)
        return std::unexpected(AuthError::database("init pool failed: " + pool.error().display()));
    auto tenant_id = db::read_tenant_id(**pool);
    if (!tenant_id)
        return std::unexpected(AuthError::database("read tenant_id: " + tenant_id.error().display()));

    auto const created_at = now_ms();
    UserProfile profile{new_uuid_v7(), display_name, email, created_at, created_at};
    {
        // The connection lives only in this block, so it is gone before the pool is moved into the
        // session.
        auto connection = (*pool)->get();
        if (!connection)
            return std::unexpected(AuthError::database(connection.error().message));
        auto inserted = insert_user(**connection, profile, *tenant_id);
        if (!inserted)
            return std::unexpected(inserted.error());
    }

    // Written after the user row, so a failed insert leaves no new key file. If the envelopes
    // write then fails, this file stands alone and the next attempt renames it aside with the
    // database.
    auto params_written = write_argon2_params_file(state.auth_dir() / "argon2_params.json", params);
    if (!params_written)
        return std::unexpected(params_written.error());
    auto envelopes_written = write_key_envelopes_file(state.auth_dir() / "key_envelopes.json", envelopes);
    if (!envelopes_written)
        return std::unexpected(envelopes_written.error());

    // The data key and pool are moved from here on; nothing below may use them.
    auto installed = auth_state_install_session(state, profile.user_id, std::move(dek), std::move(*pool), *tenant_id);
    if (!installed)
        return std::unexpected(installed.error());

    CreateUserResult result{std::move(profile), std::move(*phrase)};
    // Stored only after every step has succeeded, so a failed attempt is run again and not
    // replayed.
    memo.store(key, result);
    return result;
}

} // namespace varelix
