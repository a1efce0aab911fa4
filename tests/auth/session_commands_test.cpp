// Recovery restore, profile, password change and logout, through the dispatcher.
#include "account_fixture.h"

#include "auth/envelope_crypto.h"
#include "auth/kdf.h"
#include "auth/key_envelopes.h"
#include "auth/session_end.h"
#include "core/ids.h"
#include "db/pool.h"
#include "lib/quit_handshake.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <tuple>

using namespace varelix;
using namespace varelix::testing;
using nlohmann::json;

namespace {

json login_args(std::string password) { return {{"email", "alice@example.com"}, {"password", password}}; }
json restore_args(std::string phrase, std::string password) {
    return {{"recoveryPhrase", phrase}, {"newPassword", password}};
}

// "legal winner thank year wave sausage worth useful legal winner thank yellow": valid
// BIP-39, never an account's phrase here.
constexpr char const* other_valid_phrase =
    "legal winner thank year wave sausage worth useful legal winner thank yellow";

// Upper-cases the letters and widens each space to a tab, a newline and two spaces: "ab cd"
// becomes "\n AB\t\n  CD \r\n". Restoring with the result shows that case and white space in a
// typed phrase do not matter.
std::string shouted_with_tabs(std::string phrase) {
    std::string out = "\n ";
    for (char c : phrase)
        out += c == ' ' ? std::string("\t\n  ") : std::string(1, static_cast<char>(std::toupper(c)));
    return out + " \r\n";
}

} // namespace

// Restoring opens the data key with the phrase and wraps it again under the new password. The
// primary envelope keeps its id but gets a fresh salt and nonce; the recovery envelope stays as it
// was, which is why the same phrase works again at the end.
TEST(RecoveryRestore, TypedPhraseRestoresAndReplacesOnlyThePrimaryEnvelope) {
    AccountFixture f;
    auto created = f.create("alice@example.com", "Alice", "old");
    auto phrase = created["recovery_phrase"].get<std::string>();
    f.ok("cmd_auth_logout");
    auto before = *read_key_envelopes_file(f.envelopes_path());
    auto params_before = read_all(f.params_path());

    auto profile = f.ok("cmd_auth_restore_with_recovery", restore_args(shouted_with_tabs(phrase), "new"));
    EXPECT_EQ(profile, created["profile"]);
    EXPECT_EQ(f.ok("cmd_auth_is_authenticated"), true);
    EXPECT_TRUE(f.holder().tenant_context_is_active());

    auto after = *read_key_envelopes_file(f.envelopes_path());
    EXPECT_EQ(after.envelopes[1], before.envelopes[1]);
    EXPECT_EQ(after.envelopes[0].id, before.envelopes[0].id);
    EXPECT_NE(after.envelopes[0].kdf.salt, before.envelopes[0].kdf.salt);
    EXPECT_NE(after.envelopes[0].aead.nonce, before.envelopes[0].aead.nonce);
    EXPECT_EQ(read_all(f.params_path()), params_before);

    f.restart();
    EXPECT_EQ(f.error_text("cmd_auth_login", login_args("old")), R"({"kind":"InvalidCredentials"})");
    EXPECT_EQ(f.ok("cmd_auth_login", login_args("new")), created["profile"]);
    // The phrase keeps working.
    EXPECT_EQ(f.ok("cmd_auth_restore_with_recovery", restore_args(phrase, "newer")), created["profile"]);
}

TEST(RecoveryRestore, RefusalsLeaveTheFilesAndTheSession) {
    AccountFixture f;
    auto created = f.create();
    auto phrase = created["recovery_phrase"].get<std::string>();
    auto envelopes = read_all(f.envelopes_path());
    auto words = phrase.substr(phrase.find(' ') + 1); // 23 words
    // A phrase of 23 or 25 words and a well-formed phrase that is not this account's get the same
    // answer, so the caller cannot tell a typing slip from a foreign phrase.
    struct Case {
        std::string phrase, password, want;
    } const cases[] = {
        {words, "x", R"({"kind":"InvalidRecoveryPhrase"})"},
        {phrase + " abandon", "x", R"({"kind":"InvalidRecoveryPhrase"})"},
        {other_valid_phrase, "x", R"({"kind":"InvalidRecoveryPhrase"})"}, // after the derivation
        {phrase, "", R"({"kind":"InvalidInput","message":"Nouveau mot de passe obligatoire"})"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(f.error_text("cmd_auth_restore_with_recovery", restore_args(c.phrase, c.password)), c.want)
            << c.phrase;
    EXPECT_EQ(read_all(f.envelopes_path()), envelopes);
    EXPECT_EQ(f.ok("cmd_auth_is_authenticated"), true);

    std::filesystem::remove(f.params_path());
    // Taking the parameters file away exposes the order of the checks: an empty new password is
    // refused first, then the missing file answers InvalidCredentials, and the phrase is judged
    // after that, since "not a phrase" would otherwise give InvalidRecoveryPhrase.
    EXPECT_EQ(f.error_text("cmd_auth_restore_with_recovery", restore_args("not a phrase", "x")),
              R"({"kind":"InvalidCredentials"})");
    EXPECT_EQ(f.error_text("cmd_auth_restore_with_recovery", restore_args("not a phrase", "")),
              R"({"kind":"InvalidInput","message":"Nouveau mot de passe obligatoire"})");
}

TEST(RecoveryRestore, MissingDatabaseChangesNothing) {
    AccountFixture f;
    auto phrase = f.create()["recovery_phrase"].get<std::string>();
    f.ok("cmd_auth_logout");
    auto envelopes = read_all(f.envelopes_path());
    for (char const* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(f.db_path().string() + suffix);
    auto answer = json::parse(f.error_text("cmd_auth_restore_with_recovery", restore_args(phrase, "new")));
    EXPECT_EQ(answer["kind"], "Database");
    EXPECT_EQ(answer["message"], "base de données introuvable : " + f.db_path().string());
    // The database is looked for before the envelope is rewritten, so the old password stays in
    // force.
    EXPECT_EQ(read_all(f.envelopes_path()), envelopes);
    // SQLite creates a missing file when opened with its default flags; a failed restore must not
    // leave an empty database behind.
    EXPECT_FALSE(std::filesystem::exists(f.db_path()));
}

TEST(RecoveryRestore, ReplacedDatabaseFailsToOpenYetTheNewPasswordIsInForce) {
    AccountFixture f;
    auto phrase = f.create("alice@example.com", "Alice", "old")["recovery_phrase"].get<std::string>();
    f.ok("cmd_auth_logout");
    auto before = *read_key_envelopes_file(f.envelopes_path());
    for (char const* suffix : {"-wal", "-shm"})
        std::filesystem::remove(f.db_path().string() + suffix);
    write_all(f.db_path(), std::string(4096, 'x')); // not a database this key opens

    auto answer = json::parse(f.error_text("cmd_auth_restore_with_recovery", restore_args(phrase, "new")));
    EXPECT_EQ(answer["kind"], "Database");
    EXPECT_TRUE(answer["message"].get<std::string>().starts_with("init pool failed: ")) << answer.dump();
    EXPECT_EQ(f.ok("cmd_auth_is_authenticated"), false);
    // The envelope was rewritten before the database was opened: the new password opens it.
    auto after = *read_key_envelopes_file(f.envelopes_path());
    EXPECT_EQ(after.envelopes[0].id, before.envelopes[0].id);
    EXPECT_NE(after.envelopes[0].kdf.salt, before.envelopes[0].kdf.salt);
    // The length 3 leaves out the terminating zero of the literal, which would otherwise count as
    // part of the password. The costs must be the ones the envelope was wrapped with, or the
    // derived key differs and nothing opens.
    EXPECT_TRUE(open_envelope_with_secret(after.envelopes[0],
                                          std::span<uint8_t const>(reinterpret_cast<uint8_t const*>("new"), 3),
                                          cheap_argon2_params()));
}

TEST(Profile, ReadAndUpdate) {
    AccountFixture f;
    auto created = f.create()["profile"];
    EXPECT_EQ(f.ok("cmd_auth_get_profile"), created);

    // A null field and an absent one both mean no change. The whole profile is compared, so
    // updated_at must not move either.
    EXPECT_EQ(f.ok("cmd_auth_update_profile", {{"displayName", nullptr}, {"email", nullptr}}), created);
    EXPECT_EQ(f.ok("cmd_auth_update_profile"), created);
    // The email here is well formed, yet the blank name refuses the entire update; the profile
    // read further down shows that neither field was stored.
    EXPECT_EQ(f.error_text("cmd_auth_update_profile", {{"displayName", "  "}, {"email", "new@example.com"}}),
              R"({"kind":"InvalidInput","message":"Nom d'affichage non vide requis"})");
    EXPECT_EQ(f.error_text("cmd_auth_update_profile", {{"email", "a@localhost"}}),
              R"({"kind":"InvalidInput","message":"Format email invalide"})");
    // A wrongly typed argument is answered with a bare JSON string instead of an object with a
    // kind, hence the opening quote in the 40 characters compared.
    EXPECT_EQ(f.error_text("cmd_auth_update_profile", {{"email", 5}}).substr(0, 40),
              "\"invalid args `email` for command `cmd_a");
    EXPECT_EQ(f.ok("cmd_auth_get_profile"), created);

    std::this_thread::sleep_for(std::chrono::milliseconds(2)); // updated_at must move
    auto updated = f.ok("cmd_auth_update_profile", {{"displayName", " Alice B. "}, {"email", " ALICE.B@Example.com"}});
    EXPECT_EQ(updated["display_name"], "Alice B.");
    EXPECT_EQ(updated["email"], "alice.b@example.com");
    EXPECT_EQ(updated["created_at"], created["created_at"]);
    EXPECT_GT(updated["updated_at"].get<int64_t>(), created["updated_at"].get<int64_t>());
    EXPECT_EQ(f.ok("cmd_auth_get_profile"), updated);
    auto renamed = f.ok("cmd_auth_update_profile", {{"displayName", "Al"}});
    EXPECT_EQ(renamed["email"], "alice.b@example.com");
}

TEST(Profile, TakenEmailAndMissingRowAndNoSession) {
    AccountFixture f;
    f.create();
    auto context = *tenant_context(f.auth());
    auto conn = *context.pool->get();
    db::Value const second[] = {new_uuid_v7(), context.tenant_id, "Bob", "bob@example.com", 1, 1};
    ASSERT_TRUE(conn->execute_positional("INSERT INTO wardel_users (id, tenant_id, display_name, email, created_at, "
                                         "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                                         second));
    // The new address differs from Bob's in case alone and still counts as taken, so capitals
    // cannot produce a second account with one address.
    EXPECT_EQ(f.error_text("cmd_auth_update_profile", {{"email", "BOB@example.com"}}),
              R"({"kind":"EmailAlreadyExists"})");
    EXPECT_EQ(f.ok("cmd_auth_get_profile")["email"], "alice@example.com");

    ASSERT_TRUE(conn->execute("DELETE FROM wardel_users WHERE email = 'alice@example.com'"));
    EXPECT_EQ(f.error_text("cmd_auth_get_profile"), R"({"kind":"UserNotFound"})");

    f.ok("cmd_auth_logout");
    EXPECT_EQ(f.error_text("cmd_auth_get_profile"), R"({"kind":"SessionRequired"})");
    // Both fields are invalid, yet the answer is SessionRequired: the session is checked before
    // the input.
    EXPECT_EQ(f.error_text("cmd_auth_update_profile", {{"displayName", " "}, {"email", "bad"}}),
              R"({"kind":"SessionRequired"})");
}

TEST(PasswordChange, RewrapsTheSameKeyAndKeepsTheSession) {
    AccountFixture f;
    auto created = f.create("alice@example.com", "Alice", "old");
    auto phrase = created["recovery_phrase"].get<std::string>();
    auto before = *read_key_envelopes_file(f.envelopes_path());
    auto before_text = read_all(f.envelopes_path());
    auto params = read_all(f.params_path());

    json wrong = {{"oldPassword", "olD"}, {"newPassword", "new"}};
    EXPECT_EQ(f.error_text("cmd_auth_change_password", wrong), R"({"kind":"InvalidCredentials"})");
    EXPECT_EQ(f.error_text("cmd_auth_change_password", {{"oldPassword", ""}, {"newPassword", "new"}}),
              R"({"kind":"InvalidCredentials"})");
    EXPECT_EQ(read_all(f.envelopes_path()), before_text);

    // A single space is a valid password: passwords are not trimmed, unlike display names, and the
    // login further down needs that same space.
    EXPECT_EQ(f.ok("cmd_auth_change_password", {{"oldPassword", "old"}, {"newPassword", " "}}), nullptr);
    auto after = *read_key_envelopes_file(f.envelopes_path());
    EXPECT_EQ(after.envelopes[0].id, before.envelopes[0].id);
    EXPECT_NE(after.envelopes[0].kdf.salt, before.envelopes[0].kdf.salt);
    EXPECT_NE(after.envelopes[0].aead.nonce, before.envelopes[0].aead.nonce);
    EXPECT_EQ(after.envelopes[1], before.envelopes[1]);
    EXPECT_EQ(read_all(f.params_path()), params);
    EXPECT_EQ(f.ok("cmd_auth_is_authenticated"), true);
    // Lists documents in the session opened before the change: the data key stays the same under a
    // new wrap, so the open database remains usable.
    EXPECT_TRUE(f.ok("cmd_scriva_list_documents").is_array());

    f.restart();
    EXPECT_EQ(f.error_text("cmd_auth_login", login_args("old")), R"({"kind":"InvalidCredentials"})");
    EXPECT_EQ(f.ok("cmd_auth_login", login_args(" ")), created["profile"]);
    EXPECT_EQ(f.ok("cmd_auth_restore_with_recovery", restore_args(phrase, "third")), created["profile"]);
}

TEST(PasswordChange, VersionOneFileBecomesVersionTwoAndEmptyNewPasswordIsRefusedFirst) {
    AccountFixture f;
    // Without a session, an empty new password is still reported as InvalidInput, so that check
    // comes before the session check, the reverse of the profile update.
    EXPECT_EQ(f.error_text("cmd_auth_change_password", {{"oldPassword", "x"}, {"newPassword", ""}}),
              R"({"kind":"InvalidInput","message":"Nouveau mot de passe obligatoire"})");
    EXPECT_EQ(f.error_text("cmd_auth_change_password", {{"oldPassword", "x"}, {"newPassword", "y"}}),
              R"({"kind":"SessionRequired"})");

    f.create("alice@example.com", "Alice", "old");
    // Rewrite the account's key file as an old program did: version 1, no associated data.
    auto dek = *open_envelope_with_secret(read_key_envelopes_file(f.envelopes_path())->envelopes[0],
                                          std::span<uint8_t const>(reinterpret_cast<uint8_t const*>("old"), 3),
                                          cheap_argon2_params());
    auto salt = *random_bytes();
    auto kek = *derive_kek(std::span<uint8_t const>(reinterpret_cast<uint8_t const*>("old"), 3), salt,
                           cheap_argon2_params());
    auto wrapped = *aead_encrypt(dek, kek, "");
    auto v1 = build_envelope(new_id(), "password", "primary", salt, cheap_argon2_params(), wrapped.ciphertext,
                             wrapped.nonce);
    // envelope_aad binds type and role from format 2 on, so a key wrapped without them has to be
    // labelled 1 or it would not open.
    v1.format = 1;
    ASSERT_TRUE(write_key_envelopes_file(f.envelopes_path(), KeyEnvelopesFile{1, std::vector<Envelope>{v1}}));
    auto text = read_all(f.envelopes_path());
    // Exactly one line goes: 6 spaces, 8 characters for the quoted key, 4 for the colon, space,
    // digit and comma, and 1 for the newline, 19 in total. The reader then falls back to format 1.
    text.replace(text.find("      \"format\": 1,\n"), 19, ""); // an old file has no format key
    write_all(f.envelopes_path(), text);

    EXPECT_EQ(f.ok("cmd_auth_change_password", {{"oldPassword", "old"}, {"newPassword", "new"}}), nullptr);
    auto after = *read_key_envelopes_file(f.envelopes_path());
    EXPECT_EQ(after.version, 2u);
    EXPECT_EQ(after.envelopes[0].format, 2u);
    EXPECT_EQ(after.envelopes[0].id, v1.id);
    f.restart();
    EXPECT_TRUE(f.ok("cmd_auth_login", login_args("new")).is_object());
}

TEST(Logout, EndsEverythingEvenTwice) {
    AccountFixture f;
    f.create();
    EXPECT_EQ(f.ok("cmd_auth_logout"), nullptr);
    EXPECT_EQ(f.ok("cmd_auth_is_authenticated"), false);
    EXPECT_FALSE(f.holder().tenant_context_is_active());
    EXPECT_EQ(f.error_text("cmd_scriva_list_documents"), R"({"kind":"SessionRequired"})");
    EXPECT_EQ(f.error_text("cmd_auth_get_profile"), R"({"kind":"SessionRequired"})");
    EXPECT_EQ(f.ok("cmd_auth_logout"), nullptr);
    EXPECT_EQ(f.ok("cmd_auth_is_first_launch"), false);
}

TEST(Logout, PoisonedStateStillEndsTheSessionEverywhere) {
    AccountFixture f;
    f.create();
    // From here the lock counts as poisoned: cmd_auth_is_authenticated answers false instead of
    // failing, while logout and the profile read report the error.
    f.auth().poison_for_tests();
    EXPECT_EQ(f.ok("cmd_auth_is_authenticated"), false);
    EXPECT_EQ(f.error_text("cmd_auth_logout"), R"({"kind":"Internal","message":"AuthState lock poisoned"})");
    // The front end is told the logout failed, yet no module command keeps working and the
    // data key is gone.
    EXPECT_FALSE(f.holder().tenant_context_is_active());
    EXPECT_EQ(f.error_text("cmd_scriva_list_documents"), R"({"kind":"SessionRequired"})");
    // Read from the cell itself, because under a poisoned lock cmd_auth_is_authenticated answered
    // false even while the session was still there, and so proves nothing about the key.
    EXPECT_FALSE(f.auth().cell().session.has_value());
    EXPECT_EQ(f.error_text("cmd_auth_get_profile"), R"({"kind":"Internal","message":"AuthState lock poisoned"})");
}

TEST(Logout, RunsTheSessionHooksInOrderWhileTheSessionIsOpenAndNoFailureStopsIt) {
    AccountFixture f;
    f.create();
    std::vector<std::string> ran;
    auto& hooks = f.auth().session_hooks();
    // Fails by returning an error, the next hook by throwing; both must leave the rest of the
    // chain and the logout intact. It also records whether the session is still open at the moment
    // it runs.
    hooks.on_logout("premier", [&]() -> std::expected<void, AppError> {
        ran.push_back(auth_state_has_session(f.auth()) ? "premier, session ouverte" : "premier, trop tard");
        return std::unexpected(AppError::internal("refus"));
    });
    hooks.on_logout("deuxième", [&]() -> std::expected<void, AppError> {
        ran.push_back("deuxième");
        throw std::runtime_error("panne");
    });
    hooks.on_logout("troisième", [&]() -> std::expected<void, AppError> {
        ran.push_back("troisième");
        return {};
    });
    EXPECT_EQ(f.ok("cmd_auth_logout"), nullptr);
    // Compared as a whole list, this fixes the order of registration as the order of running and
    // rules out a hook running twice.
    EXPECT_EQ(ran, (std::vector<std::string>{"premier, session ouverte", "deuxième", "troisième"}));
    EXPECT_EQ(f.ok("cmd_auth_is_authenticated"), false);
    EXPECT_FALSE(f.holder().tenant_context_is_active());
}

// The program's exit closes the session's database before the libraries tear themselves
// down; a pool still alive at that point would be closed by a static destructor after
// SQLCipher's own atexit clean-up.
TEST(Logout, TheExitEndsAnOpenSessionAndClosesItsDatabase) {
    AccountFixture f;
    end_session_for_exit(f.app()); // no session: nothing to do
    f.create();
    // A weak reference, so that the test does not itself keep the pool alive; it expires when the
    // last owner lets go, which is how the closing is observed.
    std::weak_ptr<db::ConnectionPool> pool = *auth_state_session_pool(f.auth());
    ASSERT_FALSE(pool.expired());

    end_session_for_exit(f.app());
    EXPECT_TRUE(pool.expired());
    EXPECT_EQ(f.ok("cmd_auth_is_authenticated"), false);
    EXPECT_FALSE(f.holder().tenant_context_is_active());

    App before_setup;
    end_session_for_exit(before_setup);
}

// A command still holding a connection when the program exits (an import's slice being
// committed) finishes before the database closes, within a bound: the libraries' own
// clean-up at exit would otherwise pull the cipher's random source from under it.
TEST(Logout, TheExitWaitsForACommandStillHoldingAConnectionWithinABound) {
    using namespace std::chrono_literals;
    // Two runs: a connection held 300 ms against a wait of up to 5000 ms, where the command
    // finishes first, and one held 1000 ms against 100 ms, where the exit gives up waiting and
    // done is still false.
    for (auto [held, drain, finished] : {std::tuple{300ms, 5000ms, true}, std::tuple{1000ms, 100ms, false}}) {
        AccountFixture f;
        f.create();
        std::weak_ptr<db::ConnectionPool> pool = *auth_state_session_pool(f.auth());
        std::atomic<bool> lent{false};
        std::atomic<bool> done{false};
        std::thread command([&, held] {
            auto conn = pool.lock()->get();
            ASSERT_TRUE(conn);
            // The transaction is committed before the hold begins, so what the exit waits for is
            // the lent connection, not an open transaction. The temporary table leaves the
            // account's own schema untouched.
            ASSERT_TRUE((*conn)->execute_batch("BEGIN IMMEDIATE; CREATE TEMP TABLE t (x); INSERT INTO t VALUES (1); COMMIT;"));
            lent = true;
            std::this_thread::sleep_for(held);
            // Set before conn goes out of scope at the end of the lambda, so an exit that waited
            // for the connection's return is certain to see true.
            done = true;
        });
        while (!lent)
            std::this_thread::sleep_for(1ms);
        end_session_for_exit(f.app(), drain);
        EXPECT_EQ(done.load(), finished) << "held " << held.count() << " ms, drain " << drain.count() << " ms";
        EXPECT_FALSE(f.holder().tenant_context_is_active());
        // The thread uses pool, lent and done by reference, so it must end before they do, and
        // destroying a joinable std::thread would terminate the program. In the second run it can
        // still hold its connection up to here, so expiry is checked afterwards.
        command.join();
        EXPECT_TRUE(pool.expired());
    }
}
