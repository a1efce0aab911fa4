// The account commands through the real dispatcher, on a real encrypted database in a
// temporary data folder: creation, login, recovery, profile, password change, logout.
#include "account_fixture.h"

#include "auth/envelope_crypto.h"
#include "auth/key_envelopes.h"
#include "auth/recovery_phrase.h"
#include "core/unicode_text.h"
#include "db/database.h"
#include "logfile/log_writer.h"

#include <gtest/gtest.h>

#include <regex>

using namespace varelix;
using namespace varelix::testing;
using nlohmann::json;

namespace {

// The span views the characters in place without copying them, so the text must outlive it.
std::span<uint8_t const> bytes_of(std::string_view text) {
    return {reinterpret_cast<uint8_t const*>(text.data()), text.size()};
}

// Throws instead of using an EXPECT because it has to return a file; the test framework reports
// the exception as a failure of the running test.
KeyEnvelopesFile envelopes_of(AccountFixture& f) {
    auto file = read_key_envelopes_file(f.envelopes_path());
    if (!file)
        throw std::runtime_error("key_envelopes.json unreadable");
    return *file;
}

// The defaults match the account that create() makes without arguments, so login_args() alone is a
// correct login and each refusal changes just the field it is about.
json login_args(std::string email = "alice@example.com", std::string password = "pw") {
    return {{"email", email}, {"password", password}};
}

// Looks at the folder itself, not its subfolders, and matches by prefix alone: a database set
// aside together with its "-wal" companion counts as two.
size_t count_files_starting_with(std::filesystem::path const& folder, std::string const& prefix) {
    size_t count = 0;
    for (auto const& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().starts_with(prefix))
            ++count;
    return count;
}

} // namespace

TEST(AccountCreation, ReplyFilesAndSession) {
    AccountFixture f;
    EXPECT_EQ(f.ok("cmd_auth_is_first_launch"), true);
    // The spaces and capitals are deliberate: the reply below must hold the email trimmed and in
    // lower case, while the display name is trimmed but keeps its capital.
    auto reply = f.create("  Alice@Example.COM ", " Alice ", "pw");

    ASSERT_EQ(reply.size(), 2u);
    EXPECT_EQ(reply.begin().key(), "profile");
    EXPECT_EQ(std::next(reply.begin()).key(), "recovery_phrase");
    auto const& profile = reply["profile"];
    EXPECT_EQ(profile["email"], "alice@example.com");
    EXPECT_EQ(profile["display_name"], "Alice");
    // The 7 that opens the third group is the UUID version digit, so the id must be a version 7
    // one, in lower-case hexadecimal.
    EXPECT_TRUE(std::regex_match(profile["user_id"].get<std::string>(),
                                 std::regex("[0-9a-f]{8}-[0-9a-f]{4}-7[0-9a-f]{3}-[0-9a-f]{4}-[0-9a-f]{12}")));
    EXPECT_EQ(profile["created_at"], profile["updated_at"]);

    auto phrase = reply["recovery_phrase"].get<std::string>();
    EXPECT_EQ(split_white_space(phrase).size(), 24u);
    ASSERT_TRUE(parse_recovery_phrase(phrase)); // checksum valid
    // Parsing and writing back gives the same text, so the phrase shown to the user is already in
    // the form the parser produces.
    EXPECT_EQ(parse_recovery_phrase(phrase)->view(), phrase);

    auto file = envelopes_of(f);
    EXPECT_EQ(file.version, 2u);
    ASSERT_EQ(file.envelopes.size(), 2u);
    auto const& primary = file.envelopes[0];
    auto const& recovery = file.envelopes[1];
    EXPECT_EQ(std::tie(primary.type, primary.role), std::tie("password", "primary"));
    EXPECT_EQ(std::tie(recovery.type, recovery.role), std::tie("recovery-phrase", "recovery"));
    // The lengths count hexadecimal characters, two per byte: a 32-byte salt gives 64, a 24-byte
    // nonce 48, and the ciphertext's 96 are the 32-byte data key plus the 16-byte Poly1305 tag.
    // The id's 36 are a hyphenated UUID.
    for (auto const* e : {&primary, &recovery}) {
        EXPECT_EQ(e->format, 2u);
        EXPECT_EQ(e->id.size(), 36u);
        EXPECT_EQ(e->kdf.salt.size(), 64u);
        EXPECT_EQ(e->aead.nonce.size(), 48u);
        EXPECT_EQ(e->ciphertext.size(), 96u);
        EXPECT_EQ(e->kdf.algorithm, "Argon2id");
        EXPECT_EQ(e->aead.algorithm, "XChaCha20-Poly1305");
    }
    EXPECT_NE(primary.id, recovery.id);
    EXPECT_NE(primary.kdf.salt, recovery.kdf.salt);
    // Both envelopes wrap the same data key, and that key opens the database.
    auto params = cheap_argon2_params();
    // The fixture created the account under these same cheap costs; other costs would derive
    // another key and neither envelope would open.
    auto by_password = open_envelope_with_secret(primary, bytes_of("pw"), params);
    auto by_phrase = open_envelope_with_secret(recovery, bytes_of(phrase), params);
    ASSERT_TRUE(by_password && by_phrase);
    EXPECT_EQ(by_password->view(), by_phrase->view());
    EXPECT_TRUE(db::open_database(f.db_path(), *by_password, db::OpenMode::MustExist));

    // Creation itself opens the session and installs the tenant context, so the document command
    // below answers without any login in between.
    EXPECT_EQ(f.ok("cmd_auth_is_authenticated"), true);
    EXPECT_EQ(f.ok("cmd_auth_is_first_launch"), false);
    EXPECT_TRUE(f.holder().tenant_context_is_active());
    EXPECT_EQ(f.ok("cmd_scriva_list_documents", {}).is_array(), true);
}

// With real_costs set the fixture installs no cheap override, so the default costs apply. The
// parameter file is compared as whole text: key order, indentation and the lack of a final newline
// all count.
TEST(AccountCreation, RealDefaultCostsParamsFileAndLoginAfterRestart) {
    AccountFixture f(/*real_costs=*/true);
    f.create();
    EXPECT_EQ(read_all(f.params_path()), R"({
  "version": 1,
  "algorithm": "Argon2id",
  "argon2_version": 19,
  "memory_cost": 65536,
  "time_cost": 3,
  "parallelism": 4,
  "output_len": 32
})");
    auto file = envelopes_of(f);
    // The costs are recorded in the envelope as well as in the parameter file, and the two must
    // agree. The memory cost is in KiB: 65536 is 64 MiB per derivation.
    EXPECT_EQ(std::tie(file.envelopes[0].kdf.memory_cost, file.envelopes[0].kdf.time_cost,
                       file.envelopes[0].kdf.parallelism),
              std::make_tuple(65536u, 3u, 4u));
    // Builds a new App on the same folder: the session lived in memory and is gone, while the
    // files remain, so this login depends on what was written to disk.
    f.restart();
    EXPECT_EQ(f.ok("cmd_auth_is_authenticated"), false);
    EXPECT_EQ(f.ok("cmd_auth_login", login_args())["email"], "alice@example.com");
    auto health = f.ok("cmd_db_health_check");
    // This number goes up with each schema migration. The test with a newer database below inserts
    // 49, one above it, and has to move along with it.
    EXPECT_EQ(health["schema_version"], 48);
    EXPECT_EQ(health["ok"], true);
}

TEST(AccountCreation, InputChecksInOrder) {
    AccountFixture f;
    // The first case has both a blank name and an empty email and expects the name's error, which
    // fixes the order of these two checks. An email of white space alone counts as absent, not as
    // badly formed.
    struct Case {
        std::string email, name, password, want;
    } const cases[] = {
        {"", "   ", "pw", R"({"kind":"InvalidInput","message":"Nom d'affichage obligatoire"})"},
        {" \t", "A", "pw", R"({"kind":"InvalidInput","message":"Email obligatoire"})"},
        {"a@example", "A", "pw", R"({"kind":"InvalidInput","message":"Format email invalide"})"},
        {"a@example.com", "A", "", R"({"kind":"InvalidInput","message":"Mot de passe obligatoire"})"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(f.error_text("cmd_auth_create_user",
                               {{"email", c.email}, {"displayName", c.name}, {"password", c.password}}),
                  c.want);
    // Refused input must leave nothing behind: a database file at this point would show that
    // creation had begun before the checks were done.
    EXPECT_FALSE(std::filesystem::exists(f.db_path()));
    // A missing argument is refused by the dispatcher before the command runs, so the error is a
    // plain JSON string and not an object with a kind.
    EXPECT_EQ(f.error_text("cmd_auth_create_user", {{"email", "a@example.com"}, {"displayName", "A"}}),
              "\"invalid args `password` for command `cmd_auth_create_user`: command cmd_auth_create_user missing "
              "required key password\"");

    f.create("a@example.com", "A", " "); // one space is a password
    // The empty display name would be InvalidInput on a fresh installation; here the existing
    // account is noticed first, so that check comes before the input checks.
    EXPECT_EQ(
        f.error_text("cmd_auth_create_user", {{"email", "b@example.com"}, {"displayName", ""}, {"password", "x"}}),
        R"({"kind":"AlreadyInitialized"})");
}

TEST(AccountCreation, RepeatAnswersTheFirstResultUntilLogout) {
    AccountFixture f;
    auto first = f.create("alice@example.com", "Alice", "pw");
    auto envelopes_before = read_all(f.envelopes_path());
    // Email and name are written differently but normalise to the same values, so the call counts
    // as a repeat. The whole reply must match, recovery phrase included, since a new phrase would
    // not open the envelopes on disk.
    auto repeat = f.create(" ALICE@example.com ", "Alice ", "pw");
    EXPECT_EQ(repeat, first);
    EXPECT_EQ(read_all(f.envelopes_path()), envelopes_before);
    auto pool = auth_state_session_pool(f.auth());
    // Read through the pool of the open session: the repeat must not have inserted a second user.
    EXPECT_EQ((*(*pool)->get())->query_one("SELECT count(*) FROM wardel_users")->get<int64_t>(0), 1);

    // The password is compared exactly, without trimming. The trailing space makes this a
    // different request, so it gets the refusal and not the remembered reply with its recovery
    // phrase.
    EXPECT_EQ(f.error_text("cmd_auth_create_user",
                           {{"email", "alice@example.com"}, {"displayName", "Alice"}, {"password", "pw "}}),
              R"({"kind":"AlreadyInitialized"})");

    // Once the session is over, a remembered success must not be answered again: the
    // caller would believe a session is open.
    EXPECT_EQ(f.ok("cmd_auth_logout"), nullptr);
    EXPECT_EQ(f.error_text("cmd_auth_create_user",
                           {{"email", "alice@example.com"}, {"displayName", "Alice"}, {"password", "pw"}}),
              R"({"kind":"AlreadyInitialized"})");
    EXPECT_EQ(f.ok("cmd_auth_is_authenticated"), false);
}

TEST(AccountCreation, MissingParamsFileSetsOldKeysAsideInsteadOfOverwritingThem) {
    AccountFixture f;
    f.create("alice@example.com", "Alice", "old");
    auto old_envelopes = read_all(f.envelopes_path());
    f.ok("cmd_auth_logout");
    // Removing one of the two key files is enough to count as a first launch, even though the
    // database and the envelopes are still there.
    std::filesystem::remove(f.params_path());
    EXPECT_EQ(f.ok("cmd_auth_is_first_launch"), true);

    f.create("bob@example.com", "Bob", "new");
    // The prefix would also match "-wal" and "-shm" companions, so a count of one means that
    // logout had closed the database and left neither of them to set aside.
    ASSERT_EQ(count_files_starting_with(f.data_dir(), "varelix.db.orphelin-"), 1u);
    ASSERT_EQ(count_files_starting_with(f.auth_dir(), "key_envelopes.json.orphelin-"), 1u);
    std::filesystem::path orphan_db, orphan_keys;
    for (auto const& e : std::filesystem::directory_iterator(f.data_dir()))
        if (e.path().filename().string().starts_with("varelix.db.orphelin-") && !e.path().string().ends_with("-wal") &&
            !e.path().string().ends_with("-shm"))
            orphan_db = e.path();
    for (auto const& e : std::filesystem::directory_iterator(f.auth_dir()))
        if (e.path().filename().string().starts_with("key_envelopes.json.orphelin-"))
            orphan_keys = e.path();
    // Same time stamp on both, and the kept envelopes still open the kept database.
    EXPECT_EQ(orphan_db.filename().string().substr(std::string("varelix.db").size()),
              orphan_keys.filename().string().substr(std::string("key_envelopes.json").size()));
    // The envelopes must be kept byte for byte: they hold the wrapped key of the old database, and
    // without them its content could not be decrypted again.
    EXPECT_EQ(read_all(orphan_keys), old_envelopes);
    auto kept = read_key_envelopes_file(orphan_keys);
    // Index 0 is the password envelope, as creation writes it first; it must still open with the
    // old password, not with the new one.
    auto old_key = open_envelope_with_secret(kept->envelopes[0], bytes_of("old"), cheap_argon2_params());
    ASSERT_TRUE(old_key);
    EXPECT_TRUE(db::open_database(orphan_db, *old_key, db::OpenMode::MustExist));
    EXPECT_EQ(f.ok("cmd_auth_get_profile")["email"], "bob@example.com");
}

TEST(AccountCreation, OrphanDatabaseWithWalButNoShm) {
    AccountFixture f;
    // Neither file has valid content, so creation must be able to set them aside without reading
    // them as a database. There is no "-shm" file, and its absence must not stop the move: two
    // files are expected, not three.
    write_all(f.db_path(), "not a database");
    write_all(f.db_path().string() + "-wal", "wal");
    f.create();
    EXPECT_EQ(count_files_starting_with(f.data_dir(), "varelix.db.orphelin-"), 2u);
    std::string db_suffix, wal_suffix;
    for (auto const& e : std::filesystem::directory_iterator(f.data_dir())) {
        auto name = e.path().filename().string();
        if (name.starts_with("varelix.db.orphelin-"))
            (name.ends_with("-wal") ? wal_suffix : db_suffix) = name;
    }
    // SQLite looks for the log under the database's name plus "-wal", so the stamp has to come
    // before that ending: "varelix.db.orphelin-S" goes with "varelix.db.orphelin-S-wal". Any other
    // order would part the database from its log.
    EXPECT_EQ(db_suffix + "-wal", wal_suffix);
}

TEST(Login, RefusalsAndOneWarningEach) {
    AccountFixture f;
    f.create();
    f.ok("cmd_auth_logout");
    TempDir logs;
    // Opened after creation and logout so that the log holds the failed login alone, and closed
    // again before it is read.
    log::open_log_file(logs.path());
    EXPECT_EQ(f.error_text("cmd_auth_login", login_args("alice@example.com", "wrong")),
              R"({"kind":"InvalidCredentials"})");
    log::close_log_file();
    auto text = read_all(logs / "journaux/varelix.log");
    size_t warnings = 0;
    // Each search resumes one byte after the last hit, so a second warning for the same refusal
    // would be counted and fail the test.
    for (size_t at = text.find("connexion refusée : "); at != std::string::npos;
         at = text.find("connexion refusée : ", at + 1))
        ++warnings;
    EXPECT_EQ(warnings, 1u);
    EXPECT_NE(text.find("WARN varelix_desktop_lib::auth::commands: connexion refusée : Identifiants invalides"),
              std::string::npos)
        << text;

    // An unknown email gets the same answer as a wrong password, so the reply does not tell
    // whether an account exists.
    EXPECT_EQ(f.error_text("cmd_auth_login", login_args("bob@example.com", "pw")), R"({"kind":"InvalidCredentials"})");
    EXPECT_EQ(f.error_text("cmd_auth_login", login_args("alice@example.com", "pw ")),
              R"({"kind":"InvalidCredentials"})");
    EXPECT_EQ(f.ok("cmd_auth_login", login_args(" ALICE@Example.com\t", "pw"))["email"], "alice@example.com");
}

TEST(Login, KeyFileFaultsKeepTheirOwnErrors) {
    AccountFixture f;
    f.create();
    f.ok("cmd_auth_logout");
    // Both files are kept as text so that each fault can be undone before the next; otherwise an
    // earlier fault could answer for a later one.
    auto envelopes = read_all(f.envelopes_path());
    auto params = read_all(f.params_path());

    write_all(f.envelopes_path(), "{");
    EXPECT_EQ(json::parse(f.error_text("cmd_auth_login", login_args()))["kind"], "EnvelopesFileInvalid");
    write_all(f.envelopes_path(), envelopes);

    std::string wrong_algorithm = params;
    // The 10 is the length of "Argon2id" with its two quotation marks; the result is still valid
    // JSON and only the algorithm name is wrong.
    wrong_algorithm.replace(wrong_algorithm.find("\"Argon2id\""), 10, "\"Argon2i\"");
    write_all(f.params_path(), wrong_algorithm);
    EXPECT_EQ(f.error_text("cmd_auth_login", login_args()), R"({"kind":"UnknownAlgorithm","message":"Argon2i"})");
    // An absent parameter file is answered like a wrong password, unlike a present one with a
    // wrong value, which names its fault.
    std::filesystem::remove(f.params_path());
    EXPECT_EQ(f.error_text("cmd_auth_login", login_args()), R"({"kind":"InvalidCredentials"})");
    write_all(f.params_path(), params);

    auto file = envelopes_of(f);
    // The first envelope is the password one. With just the recovery envelope left the file is
    // still well formed, but there is nothing a password could open.
    file.envelopes.erase(file.envelopes.begin());
    ASSERT_TRUE(write_key_envelopes_file(f.envelopes_path(), file));
    EXPECT_EQ(f.error_text("cmd_auth_login", login_args()), R"({"kind":"InvalidCredentials"})");
}

TEST(Login, MissingDatabaseIsReportedAndNeverRecreated) {
    AccountFixture f;
    f.create();
    f.ok("cmd_auth_logout");
    std::filesystem::remove(f.db_path());
    // remove() returns false for a file that is not there, so it does not matter whether logout
    // has left the two companions.
    std::filesystem::remove(f.db_path().string() + "-wal");
    std::filesystem::remove(f.db_path().string() + "-shm");
    auto answer = json::parse(f.error_text("cmd_auth_login", login_args()));
    EXPECT_EQ(answer["kind"], "Database");
    EXPECT_EQ(answer["message"], "base de données introuvable : " + f.db_path().string());
    // The login must not create an empty database in place of the lost one, which would hide the
    // loss from the user.
    EXPECT_FALSE(std::filesystem::exists(f.db_path()));
    // A wrong password is still just that.
    EXPECT_EQ(f.error_text("cmd_auth_login", login_args("alice@example.com", "x")), R"({"kind":"InvalidCredentials"})");
}

TEST(Login, FailureKeepsTheOpenSessionSuccessReplacesIt) {
    AccountFixture f;
    auto created = f.create();
    // The pool tells the sessions apart: the same pool after the refused login means the session
    // was left alone, another one after the good login means it was replaced.
    auto first_pool = *auth_state_session_pool(f.auth());
    EXPECT_EQ(f.error_text("cmd_auth_login", login_args("alice@example.com", "no")),
              R"({"kind":"InvalidCredentials"})");
    EXPECT_EQ(*auth_state_session_pool(f.auth()), first_pool);
    EXPECT_EQ(f.holder().tenant_context_current()->pool, first_pool);
    EXPECT_EQ(f.ok("cmd_auth_login", login_args()), created["profile"]);
    EXPECT_NE(*auth_state_session_pool(f.auth()), first_pool);
    // The session cell and the tenant context holder each refer to a pool. Login must update both,
    // or commands would go on working with the pool of the replaced session.
    EXPECT_EQ(f.holder().tenant_context_current()->pool, *auth_state_session_pool(f.auth()));
}

TEST(Login, DatabaseNewerThanTheProgramIsADatabaseErrorNotARefusal) {
    AccountFixture f;
    f.create();
    {
        auto pool = *auth_state_session_pool(f.auth());
        ASSERT_TRUE((*pool->get())->execute("INSERT INTO schema_version VALUES (49, 'future', 0)"));
    }
    f.ok("cmd_auth_logout");
    auto answer = json::parse(f.error_text("cmd_auth_login", login_args()));
    EXPECT_EQ(answer["kind"], "Database");
    auto message = answer["message"].get<std::string>();
    EXPECT_TRUE(message.starts_with("init pool failed: ")) << message;
    EXPECT_NE(message.find("SCHEMA_NEWER"), std::string::npos) << message;
    EXPECT_EQ(f.ok("cmd_auth_is_authenticated"), false);
}
