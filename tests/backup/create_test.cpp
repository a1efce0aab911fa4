// Creating backups by hand and automatically, through the dispatcher on a real account.
#include "installation.h"

#include "backup/backup_paths.h"
#include "backup/create.h"
#include "context/storage_state.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <fstream>

#include <sys/stat.h>
#include <thread>

using namespace varelix;
using namespace varelix::testing;
using nlohmann::json;

namespace {

json create_args(std::filesystem::path const& destination) { return {{"destPath", destination.string()}}; }
json auto_args(std::filesystem::path const& folder, uint32_t keep) { return {{"dir", folder.string()}, {"keep", keep}}; }

// One byte of content is enough: the files made this way matter by their names and by whether they
// are still there, not as readable backups.
void touch(std::filesystem::path const& path) { std::ofstream(path) << "x"; }

} // namespace

TEST(BackupCreate, WritesTheFileAndLeavesNothingElseBeside) {
    AccountFixture f;
    f.create();
    TempDir out;
    auto destination = out / "jan.varelix-backup";
    auto reply = f.ok("cmd_backup_create", create_args(destination));
    // The position of the member is checked too, because comparing values by key would not notice
    // a changed order.
    EXPECT_EQ(reply.begin().key(), "path");
    EXPECT_EQ(reply["path"], destination.string());
    EXPECT_EQ(reply["fileSize"], std::filesystem::file_size(destination));
    // The listing is compared whole, so a temporary file left next to the backup would fail here.
    EXPECT_EQ(folder_names(out.path()), std::vector<std::string>{"jan.varelix-backup"});

    auto inspected = f.ok("cmd_backup_inspect", {{"path", destination.string()}});
    // The 13 characters are the brace, the quoted name and the colon. Looking at the dumped text
    // pins createdAt as the first member; an alphabetical order would put appVersion there.
    EXPECT_EQ(inspected.dump().substr(0, 13), R"({"createdAt":)");
    EXPECT_EQ(inspected["createdAt"], reply["createdAt"]);
    EXPECT_EQ(inspected["appVersion"], "1.0.2");
    EXPECT_EQ(inspected["formatVersion"], 1);
    EXPECT_GT(inspected["payloadSize"].get<uint64_t>(), 0u);
}

// The database file goes in whole, free pages included, when each page passes its code;
// a damaged free page sends the backup through the engine's copy, which leaves it out.
TEST(BackupCreate, TheFileGoesInAsItIsUnlessAPageFailsItsCode) {
    for (bool const damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "damaged free page" : "whole file");
        AccountFixture f;
        f.create();
        auto const database = f.auth().db_path();
        {
            auto pool = session_pool(f);
            auto connection = *pool->get();
            // Read before the padding is added, so this is the number of the first page the
            // padding can append: with 9 pages in the file it is 10.
            auto const first_padding_page = *(*connection->query_one("PRAGMA page_count")).get<int64_t>(0) + 1;
            // Two blobs of 3000 bytes do not fit in one page of 4096, so 100 rows take at least
            // 100 pages. after_padding is created while they are in use and so lands behind them;
            // the DROP then turns them into free pages inside the file. The checkpoint moves
            // everything from the log into the database file, without which the byte written below
            // could miss the current pages.
            ASSERT_TRUE(connection->execute_batch(
                "CREATE TABLE padding (b BLOB);"
                "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 100)"
                " INSERT INTO padding SELECT randomblob(3000) FROM c;"
                "CREATE TABLE after_padding (n INTEGER); INSERT INTO after_padding VALUES (1);"
                "DROP TABLE padding; PRAGMA wal_checkpoint(TRUNCATE);"));
            // Makes sure that the free pages exist, otherwise neither run would show what happens
            // to them.
            ASSERT_GE(*(*connection->query_one("PRAGMA freelist_count")).get<int64_t>(0), 100);
            if (damaged) {
                std::fstream file(database, std::ios::in | std::ios::out | std::ios::binary);
                // Pages count from 1, so page n ends at n * 4096 and this offset lies 1000 bytes
                // before the end of page first_padding_page + 50, about the middle of the padding.
                // With 10 as the first page it is 60 * 4096 - 1000 = 244760, inside page 60, which
                // starts at 241664. The stream closes at the end of this block, so the byte is in
                // the file before the backup runs.
                file.seekp((first_padding_page + 50) * 4096 - 1000);
                file.put('\x5a');
            }
        }
        TempDir out;
        auto destination = out / "b.varelix-backup";
        f.ok("cmd_backup_create", create_args(destination));
        auto const payload = f.ok("cmd_backup_inspect", {{"path", destination.string()}})["payloadSize"].get<uint64_t>();
        // The payload's size tells which way was taken: the same size as the file means free pages
        // and all, a smaller one means the engine's copy without them.
        if (damaged)
            EXPECT_LT(payload, std::filesystem::file_size(database));
        else
            EXPECT_EQ(payload, std::filesystem::file_size(database));
    }
}

TEST(BackupCreate, ANameWithoutExtensionAndAnEarlierBackupAreReplacedWhole) {
    AccountFixture f;
    f.create();
    TempDir out;
    // The folder "nested" does not exist yet: the first backup has to make it, and the touch below
    // relies on that.
    auto destination = out / "nested" / "backup";
    f.ok("cmd_backup_create", create_args(destination));
    // A file of the copy's old fixed name is someone else's: it stays.
    touch(out / "nested" / "backup.db.tmp");
    // The second run finds its own earlier backup at the destination and must replace it without
    // adding a name to the folder.
    f.ok("cmd_backup_create", create_args(destination));
    EXPECT_EQ(folder_names(out / "nested"), (std::vector<std::string>{"backup", "backup.db.tmp"}));
}

TEST(BackupCreate, RefusedDestinations) {
    AccountFixture f;
    f.create();
    struct Case {
        std::string destination;
        std::string kind;
        std::string message;
    };
    std::string const not_absolute = "Chemin de destination invalide (absolu requis)";
    std::string const forbidden =
        "Destination de sauvegarde interdite : le dossier de données VARELIX ne peut pas recevoir de sauvegarde";
    // The first two fail for not being absolute, the others for where they lead. In the last one
    // the parent as written is "sub/..", so the path has to be resolved before it is seen to be
    // the data folder.
    std::vector<Case> cases = {
        {"", "InvalidInput", not_absolute},
        {"relative/b.varelix-backup", "InvalidInput", not_absolute},
        {f.db_path().string(), "InvalidInput", forbidden},
        {f.db_path().string() + "-wal", "InvalidInput", forbidden},
        {f.envelopes_path().string(), "InvalidInput", forbidden},
        {(f.data_dir() / "sub" / ".." / "x.varelix-backup").string(), "InvalidInput", forbidden},
    };
    // Taken before the attempts, so that the comparison at the end shows a file that a refused
    // call added to the data folder.
    auto before = folder_names(f.data_dir());
    for (auto const& c : cases) {
        auto error = f.error("cmd_backup_create", {{"destPath", c.destination}});
        EXPECT_EQ(error["kind"], c.kind) << c.destination;
        EXPECT_EQ(error["message"], c.message) << c.destination;
    }
    EXPECT_EQ(folder_names(f.data_dir()), before);
}

TEST(BackupCreate, NulNonRegularFilesAndTheBaseFolderAreRefusedAndNothingIsLeftBehind) {
    AccountFixture f;
    f.create();
    TempDir base, out;
    // Names the temporary folder in the application's storage state next to the account's data
    // folder. The cases under base expect the same refusal as the data folder because of this.
    f.app().states.emplace<StorageState>(StorageState{base.path(), f.data_dir(), base.path(), true});
    write_all(base / "storage.json", "{}");
    ASSERT_EQ(mkfifo((out / "pipe").c_str(), 0600), 0);
    std::filesystem::create_directory(out / "folder");
    // A second name for the envelopes file, outside the data folder. Nothing in its path gives
    // that away, so the refusal has to come from comparing the files themselves.
    std::filesystem::create_hard_link(f.envelopes_path(), out / "envelopes");
    struct Case {
        std::string destination;
        std::string message;
    };
    std::string const forbidden =
        "Destination de sauvegarde interdite : le dossier de données VARELIX ne peut pas recevoir de sauvegarde";
    // The NUL is added as a string of one character because a literal "\0" would count as empty.
    // System calls end a path at the NUL, so without the check the file would be written as
    // "save".
    std::vector<Case> const cases = {
        {(out / "save").string() + std::string(1, '\0') + ".varelix-backup", "chemin invalide : caractère NUL"},
        {(out / "pipe").string(), "Destination de sauvegarde interdite : " + (out / "pipe").string() +
                                      " n'est pas un fichier ordinaire"},
        {(out / "folder").string(), "Destination de sauvegarde interdite : " + (out / "folder").string() +
                                        " n'est pas un fichier ordinaire"},
        {(base / "storage.json").string(), forbidden},
        {(base / "journaux" / "a.varelix-backup").string(), forbidden},
        {(out / "envelopes").string(), forbidden},
    };
    for (auto const& c : cases) {
        auto error = f.error("cmd_backup_create", {{"destPath", c.destination}});
        EXPECT_EQ(error["kind"], "InvalidInput") << c.destination;
        EXPECT_EQ(error["message"], c.message) << c.destination;
    }
    EXPECT_EQ(f.error("cmd_backup_auto", auto_args(base.path(), 3))["message"], forbidden);
    // These are the three entries made at the start: no refused call added, replaced or removed a
    // name.
    EXPECT_EQ(folder_names(out.path()), (std::vector<std::string>{"envelopes", "folder", "pipe"}));
    EXPECT_EQ(folder_names(base.path()), std::vector<std::string>{"storage.json"});
    EXPECT_EQ(read_all(base / "storage.json"), "{}");
}

TEST(BackupCreate, ALinkIntoTheDataFolderIsRefused) {
    AccountFixture f;
    f.create();
    TempDir out;
    std::filesystem::create_directory_symlink(f.data_dir(), out / "link");
    // The path as text lies under the temporary folder; following the link shows that it names the
    // live database.
    auto error = f.error("cmd_backup_create", create_args(out / "link" / "varelix.db"));
    EXPECT_EQ(error["kind"], "InvalidInput");
    // The database must also still have its content, since a destination opened for writing before
    // the check would already be cut to nothing.
    EXPECT_TRUE(std::filesystem::file_size(f.db_path()) > 0);
}

TEST(BackupCreate, WithoutSessionIsPermissionDenied) {
    AccountFixture f;
    f.create();
    f.ok("cmd_auth_logout");
    TempDir out;
    EXPECT_EQ(f.error("cmd_backup_create", create_args(out / "a.varelix-backup"))["kind"], "PermissionDenied");
    EXPECT_EQ(f.error("cmd_backup_auto", auto_args(out.path(), 3))["kind"], "PermissionDenied");
    EXPECT_TRUE(folder_names(out.path()).empty());
}

TEST(AutoBackup, NamesOfOneMinuteGetCountersAndRotationKeepsTheNewest) {
    AccountFixture f;
    f.create();
    TempDir out;
    // Older automatic backups (by the time in their names), placed by hand; -10 is newer than -9.
    for (auto name : {"VARELIX-auto-2020-01-01-0000-9.varelix-backup", "VARELIX-auto-2020-01-01-0000-10.varelix-backup",
                      "VARELIX-auto-2019-12-31-2359.varelix-backup"})
        touch(out / name);
    // Not ours: another prefix case, a name we never write, a folder with a matching name.
    touch(out / "varelix-auto-2000-01-01-0000.varelix-backup");
    touch(out / "VARELIX-auto-notes.varelix-backup");
    std::filesystem::create_directory(out / "VARELIX-auto-1999-01-01-0000.varelix-backup");

    // Four names count here: the new one, -10, -9 and the one of 2019. Counters compare as
    // numbers; as text, "-10" would sort before "-9" and the wrong file would go.
    auto first = f.ok("cmd_backup_auto", auto_args(out.path(), 2));
    EXPECT_EQ(std::next(first.begin(), 3).key(), "removed");
    EXPECT_EQ(first["removed"], 2); // keeps the new one, -10, and removes -9 and 2019
    // Now the second backup, the first one and -10 are there, and keep 1 leaves the second alone,
    // hence 2 again.
    auto second = f.ok("cmd_backup_auto", auto_args(out.path(), 1));
    EXPECT_EQ(second["removed"], 2);
    auto newest = std::filesystem::path(second["path"].get<std::string>()).filename().string();
    auto plain = std::filesystem::path(first["path"].get<std::string>()).filename().string();
    // The clock may pass to the next minute between the two calls, and then the second name needs
    // no counter. Within one minute it gets -2, put in before the ending: 15 is the length of
    // ".varelix-backup".
    if (backup::parse_auto_backup_name(plain)->minute == backup::parse_auto_backup_name(newest)->minute) {
        EXPECT_EQ(newest, plain.substr(0, plain.size() - 15) + "-2.varelix-backup");
    }
    // Names sort by byte, so capitals come before small letters and digits before "notes". The
    // folder dated 1999 and the two foreign names have outlived both rotations.
    EXPECT_EQ(folder_names(out.path()),
              (std::vector<std::string>{"VARELIX-auto-1999-01-01-0000.varelix-backup", newest,
                                        "VARELIX-auto-notes.varelix-backup",
                                        "varelix-auto-2000-01-01-0000.varelix-backup"}));
}

TEST(AutoBackup, TheBackupJustMadeIsKeptEvenWhenOthersLookNewer) {
    AccountFixture f;
    f.create();
    TempDir out;
    touch(out / "VARELIX-auto-2999-01-01-0000.varelix-backup");
    touch(out / "VARELIX-auto-2998-01-01-0000.varelix-backup");
    // By name the new backup is the oldest of three and keep is 0, so a plain rotation would
    // delete it first. The expected 2 are the files dated 2998 and 2999.
    auto reply = f.ok("cmd_backup_auto", auto_args(out.path(), 0));
    EXPECT_EQ(reply["removed"], 2);
    EXPECT_TRUE(std::filesystem::exists(reply["path"].get<std::string>()));
}

TEST(AutoBackup, KeepIsClampedToSixty) {
    AccountFixture f;
    f.create();
    TempDir out;
    for (int i = 0; i < 70; ++i)
        touch(out / fmt::format("VARELIX-auto-2020-01-01-{:04}.varelix-backup", i));
    // 70 files and the new one make 71, and 71 - 60 = 11 are removed. The names end in 0000 to
    // 0069, so the count also expects those past minute 59 to be taken as automatic backups.
    EXPECT_EQ(f.ok("cmd_backup_auto", auto_args(out.path(), 500))["removed"], 11);
    EXPECT_EQ(folder_names(out.path()).size(), 60u);
}

TEST(AutoBackup, FolderChecks) {
    AccountFixture f;
    f.create();
    TempDir out;
    touch(out / "file");
    // Compared as raw text, which fixes the member order as well. A missing folder and a file in
    // its place share this reply; a relative path gets another one.
    auto unavailable = R"({"kind":"NotFound","message":"FOLDER_UNAVAILABLE"})";
    EXPECT_EQ(f.error_text("cmd_backup_auto", auto_args(out / "missing", 3)), unavailable);
    EXPECT_EQ(f.error_text("cmd_backup_auto", auto_args(out / "file", 3)), unavailable);
    EXPECT_EQ(f.error_text("cmd_backup_auto", {{"dir", "rel"}, {"keep", 3}}),
              R"({"kind":"InvalidInput","message":"dossier de sauvegarde invalide"})");
    EXPECT_EQ(f.error("cmd_backup_auto", auto_args(f.data_dir(), 3))["kind"], "InvalidInput");
    EXPECT_EQ(folder_names(out.path()), std::vector<std::string>{"file"});
}

TEST(AutoBackup, TwoAtOnceIntoOneFolderBothLand) {
    AccountFixture f;
    f.create();
    TempDir out;
    // Each thread writes its own result and both are read after the joins, so they need no lock.
    // The function is called directly, past the dispatcher, to let the two calls overlap.
    std::expected<backup::AutoBackupWritten, AppError> a, b;
    std::thread first([&] { a = backup::auto_backup(f.auth(), out.path(), 10); });
    std::thread second([&] { b = backup::auto_backup(f.auth(), out.path(), 10); });
    first.join();
    second.join();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->written.path, b->written.path);
    // With keep 10 and two files there is nothing to rotate, so neither call may delete the
    // other's backup.
    EXPECT_EQ(a->removed + b->removed, 0u);
    EXPECT_EQ(folder_names(out.path()).size(), 2u);
}
