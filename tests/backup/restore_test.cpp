// Restoring backups onto empty installations, through the dispatcher.
#include "backup_files.h"
#include "installation.h"

#include "auth/recovery_phrase.h"
#include "backup/backup_format.h"
#include "backup/restore.h"
#include "db/installation.h"
#include "support/non_regular_files.h"

#include <gtest/gtest.h>

#include <cctype>
#include <thread>

using namespace varelix;
using namespace varelix::testing;
using nlohmann::json;

namespace {

json restore_args(std::filesystem::path const& file, std::string secret, bool use_recovery = false) {
    return {{"path", file.string()}, {"secret", std::move(secret)}, {"useRecovery", use_recovery}};
}

// An account with rows in the modules and its backup, made once for the whole suite.
struct Source {
    std::unique_ptr<AccountFixture> installation = std::make_unique<AccountFixture>();
    TempDir out;
    // Members are initialised in the order they are declared, so `out` has to stay above this
    // line, which builds the path from it.
    std::filesystem::path file = out / "all.varelix-backup";
    std::string phrase;
    nlohmann::ordered_json profile;
    TableRows rows;

    Source() {
        // The password ends in a space on purpose: the tests type it exactly so, and one of them
        // expects "pw" to be refused.
        auto created = installation->create("alice@example.com", "Alice", "pw ");
        phrase = created["recovery_phrase"];
        profile = created["profile"];
        fill_modules(*installation);
        // The backup comes after the modules are filled and before the rows are read, with no
        // change in between, so `rows` is what a restore has to bring back.
        installation->ok("cmd_backup_create", {{"destPath", file.string()}});
        rows = all_rows(*session_pool(*installation));
    }
};

Source& source() {
    // Built on the first call and shared by the tests that follow in the same process, whichever
    // runs first. They may add files to `out`, but changing the account's rows or
    // all.varelix-backup would break the comparisons in the others.
    static Source made;
    return made;
}

std::string shouted_with_breaks(std::string const& phrase) {
    std::string out;
    // A space becomes two spaces, a line break and one more space, and letters become capitals, so
    // the restore has to bring the phrase back to its plain form first.
    for (char c : phrase)
        out += c == ' ' ? std::string("  \n ") : std::string(1, static_cast<char>(std::toupper(c)));
    return out;
}

// Takes both the connection and the id as present, so it is meant for an installation that was
// created or restored before.
std::string installation_id(db::ConnectionPool& pool) { return hyphenated(**db::read_installation_id(**pool.get())); }

} // namespace

TEST(BackupRestore, EveryRowComesBackAndTheModulesAnswerAtOnce) {
    auto& s = source();
    AccountFixture target;
    auto profile = target.ok("cmd_backup_restore", restore_args(s.file, "pw "));
    EXPECT_EQ(profile, s.profile);
    EXPECT_EQ(target.ok("cmd_auth_is_authenticated"), true);
    auto restored = session_pool(target);
    EXPECT_EQ(all_rows(*restored), s.rows);
    // all_rows leaves this id out, so the comparison above passes although the two must differ;
    // this line covers the id.
    EXPECT_NE(installation_id(*restored), installation_id(*session_pool(*s.installation)));
    // The tenant context is filled as a login fills it: module commands work right away.
    auto notes = target.ok("cmd_notella_list_notes", json::object());
    EXPECT_EQ(notes.size(), 1u);
    // The same data folder opens again after a restart with the account password.
    target.restart();
    target.ok("cmd_auth_login", {{"email", "alice@example.com"}, {"password", "pw "}});
    for (auto const& name : folder_names(target.data_dir()))
        EXPECT_FALSE(name.starts_with(".varelix-restore")) << name; // the staging folder is gone
}

// A reader still on older frames of the log keeps the file from holding the latest state:
// that backup is copied through the engine instead, and has the latest rows all the same.
TEST(BackupRestore, ABackupMadeWhileAReaderHoldsTheLogRestoresTheLatestRows) {
    AccountFixture installation;
    installation.create("bob@example.com", "Bob", "pw");
    fill_modules(installation);
    TempDir out;
    auto pool = session_pool(installation);
    TableRows rows;
    {
        auto holder = pool->get();
        ASSERT_TRUE(holder);
        // In SQLite a plain BEGIN fixes no snapshot yet; the first read does. The query below is
        // therefore needed to hold the reader at the state before the new note.
        ASSERT_TRUE((*holder)->execute_batch("BEGIN"));
        ASSERT_TRUE((*holder)->query_one("SELECT count(*) FROM sqlite_master"));
        // Written after the reader's snapshot, so this note sits in frames of the log that the
        // reader keeps from being fully moved into the file.
        installation.ok("cmd_notella_create_note", {{"input", {{"title", "Après"}}}});
        installation.ok("cmd_backup_create", {{"destPath", (out / "held.varelix-backup").string()}});
        // Read while the holder is still open, through another connection of the pool, and so with
        // the new note in it.
        rows = all_rows(*pool);
    }
    AccountFixture target;
    target.ok("cmd_backup_restore", restore_args(out / "held.varelix-backup", "pw"));
    EXPECT_EQ(all_rows(*session_pool(target)), rows);
    // One note comes from fill_modules and one from this test. Without the count, the comparison
    // would also pass if both sides lacked the late note.
    EXPECT_EQ(rows["notella_notes"].size(), 2u);
}

TEST(BackupRestore, TheRecoveryPhraseTypedLooselyAlsoRestores) {
    auto& s = source();
    AccountFixture target;
    EXPECT_EQ(target.ok("cmd_backup_restore", restore_args(s.file, shouted_with_breaks(s.phrase), true)), s.profile);
    // A restore also signs the account in, here by way of the recovery phrase, so the tenant
    // context must already be active.
    EXPECT_TRUE(target.holder().tenant_context_is_active());
}

TEST(BackupRestore, WrongSecretsAreRefusedWithTheirKindsMessage) {
    auto& s = source();
    AccountFixture target;
    struct Case {
        std::string secret;
        bool use_recovery;
        std::string message;
    };
    // The second secret is no phrase at all, while the third is a valid one with a good checksum
    // that belongs to another entropy. Both get the same message, so the reply does not tell a
    // mistyped phrase from a foreign one.
    std::vector<Case> cases = {
        {"pw", false, "Mot de passe incorrect pour cette sauvegarde"}, // the trailing space counts
        {"pw ", true, "Phrase de récupération incorrecte pour cette sauvegarde"},
        {"legal winner thank year wave sausage worth useful legal winner thank yellow", true,
         "Phrase de récupération incorrecte pour cette sauvegarde"},
    };
    for (auto const& c : cases) {
        auto error = target.error("cmd_backup_restore", restore_args(s.file, c.secret, c.use_recovery));
        EXPECT_EQ(error, json({{"kind", "InvalidInput"}, {"message", c.message}})) << c.secret;
    }
    // A refused secret must leave neither a database nor an auth folder, since the next attempt
    // would take them for an existing installation.
    EXPECT_FALSE(std::filesystem::exists(target.data_dir() / "varelix.db"));
    EXPECT_FALSE(std::filesystem::exists(target.auth_dir()));
}

TEST(BackupRestore, AnyInstallationFileRefusesBeforeTheBackupIsRead) {
    std::string const present =
        "Une base VARELIX existe déjà sur ce poste. La restauration ne remplace jamais une installation — "
        "déplacez/renommez d'abord le dossier de données existant.";
    for (auto name : {"varelix.db", "varelix.db-wal", "varelix.db-journal", "auth/key_envelopes.json"}) {
        AccountFixture target;
        std::filesystem::create_directories((target.data_dir() / name).parent_path());
        // The file is empty: its presence alone has to refuse the restore, even when it is just a
        // leftover log or journal without a database.
        write_bytes(target.data_dir() / name, "");
        // The backup named here does not exist. If it were read first, the error would be about
        // that file and not about the installation.
        auto error = target.error("cmd_backup_restore", restore_args(target.data_dir() / "no-such-file", "pw"));
        EXPECT_EQ(error["message"], present) << name;
    }
}

TEST(BackupRestore, HeaderCostsOutsideTheBoundsAreRefusedBeforeAnyDerivation) {
    auto& s = source();
    auto bytes = read_bytes(s.file);
    auto parsed = *backup::parse_backup_header(bytes);
    auto header = parsed.header;
    header.argon2_params.memory_cost = 4'000'000'000u; // would ask Argon2 for 4 TB
    // The header is written anew with its own length and the old payload is put behind it, so the
    // file is well formed and the cost is the first thing to object to.
    auto forged = backup_bytes(*backup::write_backup_header_json(header), bytes.substr(parsed.payload_offset));
    AccountFixture target;
    write_bytes(s.out / "forged.varelix-backup", forged);
    auto error = target.error("cmd_backup_restore", restore_args(s.out / "forged.varelix-backup", "pw "));
    EXPECT_EQ(error["kind"], "Crypto"); // the account layer's kind for refused parameters
    EXPECT_NE(error["message"].get<std::string>().find("memory_cost 4000000000 KiB hors bornes"), std::string::npos)
        << error;
}

TEST(BackupRestore, WithoutTheRoleEnvelopeOrWithAnotherFileKind) {
    auto& s = source();
    auto bytes = read_bytes(s.file);
    auto parsed = *backup::parse_backup_header(bytes);
    auto header = parsed.header;
    // The primary envelope stays, and the phrase given below is the right one, so the refusal can
    // only be about the missing envelope. The changed header would not authenticate either; the
    // expected message shows that the envelope is looked for before that.
    std::erase_if(header.key_envelopes.envelopes, [](auto const& e) { return e.role == "recovery"; });
    write_bytes(s.out / "primary-only.varelix-backup",
                backup_bytes(*backup::write_backup_header_json(header), bytes.substr(parsed.payload_offset)));
    write_bytes(s.out / "other.txt", "not a backup at all");
    AccountFixture target;
    EXPECT_EQ(target.error("cmd_backup_restore", restore_args(s.out / "primary-only.varelix-backup", s.phrase, true))
                  ["message"],
              "sauvegarde invalide : enveloppe manquante");
    auto other = restore_args(s.out / "other.txt", "pw ");
    // Both commands must describe a foreign file in the same way, so their replies are compared
    // with each other and not with a fixed text.
    EXPECT_EQ(target.error("cmd_backup_restore", other), target.error("cmd_backup_inspect", {{"path", other["path"]}}));
}

// A small backup (a few bytes of payload): every single flipped byte, in the header, the
// payload nonce, the payload or the tag, is refused with nothing left in the data folder.
// The unflipped file decrypts and then fails to open as a database, and that too leaves
// nothing behind, so the refusals above are the envelope's own.
TEST(BackupRestore, EveryFlippedByteOfASmallBackupIsRefusedWithNothingWritten) {
    auto& s = source();
    auto real = read_bytes(s.file);
    auto parsed = *backup::parse_backup_header(real);
    auto live = *auth_state_session_database(s.installation->auth());
    // Sealed with the account's real database key and its real envelopes, so "pw " opens them and
    // the payload decrypts. Four bytes of payload keep the file short, as the loop below runs one
    // restore for each byte.
    auto small = backup::seal_backup(
        "tiny", {parsed.header.tenant_id, parsed.header.argon2_params, parsed.header.key_envelopes}, live.key);
    ASSERT_TRUE(small);
    auto const& file = small->bytes;

    AccountFixture target;
    auto path = s.out / "small.varelix-backup";
    write_bytes(path, file);
    auto unflipped = target.error("cmd_backup_restore", restore_args(path, "pw "));
    EXPECT_TRUE(unflipped["message"].get<std::string>().starts_with("ouverture base restaurée: ")) << unflipped;
    EXPECT_TRUE(std::filesystem::is_empty(target.data_dir())) << folder_names(target.data_dir()).size();

    for (size_t at = 0; at < file.size(); ++at) {
        // Starts again from the intact file, so exactly one byte differs in each round. XOR with 1
        // changes any byte: '1' (0x31) becomes '0' (0x30), which is still a hex digit and gets
        // past the decoding.
        auto flipped = file;
        flipped[at] = static_cast<char>(flipped[at] ^ 0x01);
        write_bytes(path, flipped);
        auto result = backup::restore_backup(target.auth(), path, SecretBytes::from_text("pw "), false);
        ASSERT_FALSE(result) << "byte " << at;
        // This prefix would mean that decryption had passed and the database was being opened,
        // which a changed file must never reach.
        EXPECT_FALSE(result.error().message.starts_with("ouverture base restaurée")) << "byte " << at;
        // Checked in each round, because a leftover would make the following restores fail for an
        // existing installation and hide what they are meant to show.
        ASSERT_TRUE(std::filesystem::is_empty(target.data_dir())) << "byte " << at;
    }
}

TEST(BackupRestore, TwoRestoresAtOnceInstallOnceAndRefuseTheOther) {
    auto& s = source();
    AccountFixture target;
    std::expected<UserProfile, AppError> a, b;
    std::thread first([&] { a = backup::restore_backup(target.auth(), s.file, SecretBytes::from_text("pw "), false); });
    std::thread second([&] { b = backup::restore_backup(target.auth(), s.file, SecretBytes::from_text("pw "), false); });
    first.join();
    second.join();
    // Exactly one of the two may succeed: equal values would mean two installations or none.
    ASSERT_NE(a.has_value(), b.has_value());
    auto const& refused = a ? b : a;
    // The loser is told that a database exists already, the same refusal as for an installation
    // that was there before the call.
    EXPECT_TRUE(refused.error().message.starts_with("Une base VARELIX existe déjà")) << refused.error().message;
    EXPECT_EQ(all_rows(*session_pool(target)), s.rows);
}

TEST(BackupRestore, ABackupOfANewerSchemaIsRefusedAndLeavesNothingBehind) {
    AccountFixture newer;
    newer.create("alice@example.com", "Alice", "pw");
    auto connection = *session_pool(newer)->get();
    // A version far above the program's own is recorded in the source database. The backup is then
    // intact and decrypts, and the schema is the one thing wrong with it.
    ASSERT_TRUE(connection->execute("INSERT INTO schema_version (version, name, applied_at) VALUES (999, 'future', 0)"));
    TempDir out;
    newer.ok("cmd_backup_create", {{"destPath", (out / "newer.varelix-backup").string()}});

    AccountFixture target;
    auto error = target.error("cmd_backup_restore", restore_args(out / "newer.varelix-backup", "pw"));
    EXPECT_EQ(error["kind"], "Db");
    auto message = error["message"].get<std::string>();
    // The prefix shows that the refusal comes from opening the restored database, after
    // decryption; the staged files must be gone all the same.
    EXPECT_TRUE(message.starts_with("ouverture base restaurée: ")) << message;
    EXPECT_NE(message.find("SCHEMA_NEWER"), std::string::npos) << message;
    EXPECT_TRUE(std::filesystem::is_empty(target.data_dir()));
    EXPECT_FALSE(target.ok("cmd_auth_is_authenticated").get<bool>());
}

// A FIFO would hold a worker (and the one restore at a time) until someone writes to it; a
// device would be read until the cap. Afterwards the real backup still restores at once.
TEST(BackupRestore, OnlyOrdinaryFilesAreReadAndNoWorkerIsHeld) {
    auto& s = source();
    AccountFixture target;
    NonRegularFiles odd(".varelix-backup");
    call_over_non_regular_paths(odd, [&](NonRegularPath const& c) {
        // One reply is expected from both commands for each path, so neither gets as far as
        // reading it as a backup.
        nlohmann::ordered_json refused = {{"kind", "InvalidInput"},
                                          {"message", "path is not a regular file: " + c.path.string()}};
        EXPECT_EQ(target.error("cmd_backup_inspect", {{"path", c.path.string()}}), refused) << c.what;
        EXPECT_EQ(target.error("cmd_backup_restore", restore_args(c.path, "pw ")), refused) << c.what;
    });
    target.ok("cmd_backup_restore", restore_args(s.file, "pw "));
    // The session from this restore must answer module commands, so the refusals before it have
    // left nothing blocked.
    EXPECT_TRUE(target.ok("cmd_notella_list_notes").is_array());
}
