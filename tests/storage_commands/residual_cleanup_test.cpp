// Clean-up of leftovers in the default folder: only the four entries, and never the data in
// use, whatever route the pointer takes to it.
#include "storage_fixture.h"

#include <gtest/gtest.h>

using namespace varelix;
using namespace varelix::testing;

namespace {

// What an installation leaves in a data folder, plus things the clean-up must not touch.
void fill_installation(std::filesystem::path const& folder) {
    // Three of the four entries are written; "varelix.db-shm" is left out. A full clean-up of this
    // folder therefore counts 3, with "auth" counting once whatever it contains.
    write_all(folder / "varelix.db", "database");
    write_all(folder / "varelix.db-wal", "journal");
    std::filesystem::create_directories(folder / "auth");
    write_all(folder / "auth" / "key_envelopes.json", "{}");
}

} // namespace

TEST(StorageCleanup, RemovesTheFourEntriesAndNothingElse) {
    TempDir custom;
    // The custom folder is the one in use, which makes the files put in base() leftovers.
    StorageFixture f(custom.path(), true);
    fill_installation(f.base());
    std::filesystem::create_directories(f.base() / "journaux");
    write_all(f.base() / "journaux" / "varelix.log", "log");
    write_all(f.base() / "storage.json", "pointer");
    // This name begins with "varelix.db", so it would be lost if the clean-up matched by prefix
    // instead of by exact name.
    write_all(f.base() / "varelix.db.backup-v12-to-v41", "safety copy");
    // The folder in use holds the same names as the leftovers, so a clean-up aimed at the wrong
    // folder would show in the snapshot taken next.
    fill_installation(custom.path());
    auto live = snapshot(custom.path());

    EXPECT_EQ(f.ok("cmd_storage_cleanup_residuals"), 3);
    EXPECT_EQ(snapshot(f.base()), (std::map<std::string, std::string>{
                                      {"journaux", "<dir>"},
                                      {"journaux/varelix.log", "log"},
                                      {"storage.json", "pointer"},
                                      {"varelix.db.backup-v12-to-v41", "safety copy"},
                                  }));
    EXPECT_EQ(snapshot(custom.path()), live);
    EXPECT_EQ(f.ok("cmd_storage_get_info")["hasResidualsAtDefault"], false);
    EXPECT_EQ(f.ok("cmd_storage_cleanup_residuals"), 0) << "nothing left: 0, not an error";
}

TEST(StorageCleanup, AnAuthLinkIsRemovedWithoutTouchingWhatItPointsTo) {
    TempDir custom, outside;
    StorageFixture f(custom.path(), true);
    write_all(outside / "key_envelopes.json", "keys");
    // "auth" is normally a folder removed with its contents. Here it is a link, and a removal that
    // followed it would delete the key file in `outside`.
    std::filesystem::create_directory_symlink(outside.path(), f.base() / "auth");
    EXPECT_EQ(f.ok("cmd_storage_cleanup_residuals"), 1);
    // symlink_status examines the link itself. A plain exists() would follow it and also report
    // false for a link left dangling.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(f.base() / "auth")));
    EXPECT_EQ(read_all(outside / "key_envelopes.json"), "keys");
}

// A pointer that names the default folder, directly, with a trailing slash, through a
// symbolic link or through a link to a parent: the default folder holds the live data.
TEST(StorageCleanup, RefusesWhenTheDefaultFolderIsTheFolderInUse) {
    TempDir links;
    struct Case {
        char const* name;
        // The route is a function because each round creates a new fixture with its own base
        // folder, so the path can be built only once that folder is known.
        std::function<std::filesystem::path(std::filesystem::path const&)> route;
    } const cases[] = {
        {"same text", [](auto const& base) { return base; }},
        {"trailing slash and doubled separator",
         [](auto const& base) { return std::filesystem::path(base.parent_path().string() + "//" +
                                                             base.filename().string() + "/"); }},
        {"link to the default folder",
         [&](auto const& base) {
             // remove() on a missing name returns false without throwing, so this is harmless when
             // there is no link yet. Creating the link fails if the name is already taken.
             std::filesystem::remove(links / "data");
             std::filesystem::create_directory_symlink(base, links / "data");
             return links / "data";
         }},
        {"link to its parent",
         [&](auto const& base) {
             std::filesystem::remove(links / "parent");
             std::filesystem::create_directory_symlink(base.parent_path(), links / "parent");
             // Here the last component is a real folder and the link is higher up. Checking
             // whether the data path itself is a link would miss this; the whole path has to be
             // resolved.
             return links / "parent" / base.filename();
         }},
    };
    for (auto const& c : cases) {
        StorageFixture f;
        // The fixture is started again with is_custom set although the path leads to the default
        // folder. The flag alone would allow the clean-up, so the refusal must come from comparing
        // the two folders.
        f.start(c.route(f.base()), true);
        fill_installation(f.base());
        auto before = snapshot(f.base());
        EXPECT_EQ(
            f.error_text("cmd_storage_cleanup_residuals"),
            R"({"kind":"InvalidInput","message":"default_dir == current_dir, impossible : appartient à l'invariant is_custom"})")
            << c.name;
        EXPECT_EQ(snapshot(f.base()), before) << c.name;
    }
}

// A custom folder inside `<default>/auth`: the residual "auth" holds the live database and
// key files, so it stays, while the genuine leftovers beside it go.
TEST(StorageCleanup, KeepsAResidualNameThatHoldsTheFolderInUse) {
    // It outlives the fixtures created in the loop, so the link made by the last case stays valid
    // while its fixture is in use.
    TempDir links;
    struct Case {
        char const* name;
        std::function<std::filesystem::path(std::filesystem::path const&)> data_dir;
    } const cases[] = {
        {"the auth folder itself", [](auto const& base) { return base / "auth"; }},
        {"a folder below it", [](auto const& base) { return base / "auth" / "mine"; }},
        {"a link to a folder below it",
         [&](auto const& base) {
             std::filesystem::create_directories(base / "auth" / "mine");
             std::filesystem::remove(links / "data");
             std::filesystem::create_directory_symlink(base / "auth" / "mine", links / "data");
             return links / "data";
         }},
    };
    for (auto const& c : cases) {
        StorageFixture f;
        auto data_dir = c.data_dir(f.base());
        std::filesystem::create_directories(data_dir);
        // The pointer must be written before reopen(), which reads the data folder and the custom
        // flag from it. The account created next then puts a real database below the default
        // folder's "auth".
        ASSERT_TRUE(write_storage_pointer(f.base(), data_dir.string()));
        f.reopen();
        f.create_account("pw");
        // This is the one genuine leftover. It makes hasResidualsAtDefault true and accounts for
        // the count of 1 below, while "auth" is skipped because it contains the folder in use.
        write_all(f.base() / "varelix.db", "old database");
        auto live = snapshot(data_dir);
        // snapshot gives an empty map for a missing folder, so without this check the later
        // comparison could pass by matching nothing with nothing.
        ASSERT_TRUE(live.contains("varelix.db")) << c.name;

        EXPECT_EQ(f.ok("cmd_storage_get_info")["hasResidualsAtDefault"], true) << c.name;
        EXPECT_EQ(f.ok("cmd_storage_cleanup_residuals"), 1) << c.name;
        EXPECT_FALSE(std::filesystem::exists(f.base() / "varelix.db")) << c.name;
        EXPECT_EQ(snapshot(data_dir), live) << c.name;
        EXPECT_EQ(f.ok("cmd_storage_get_info")["hasResidualsAtDefault"], false)
            << c.name << ": what holds the data in use is no leftover to invite a clean-up for";
        // Logging out and in again makes the database and key files be opened anew, which an
        // already open session would not prove.
        f.ok("cmd_auth_logout");
        EXPECT_EQ(f.login("pw")["email"], "alice@example.com") << c.name;
    }
}

TEST(StorageCleanup, RefusesOnTheDefaultFolder) {
    StorageFixture f;
    fill_installation(f.base());
    auto before = snapshot(f.base());
    // With is_custom false the answer is this message, meant for the user. The invariant message
    // in the neighbouring tests belongs to the case where the flag is true but both folders are
    // the same.
    EXPECT_EQ(f.error_text("cmd_storage_cleanup_residuals"),
              R"({"kind":"InvalidInput","message":"Pas de résidus à nettoyer : vous êtes sur le dossier par défaut"})");
    EXPECT_EQ(snapshot(f.base()), before);
}

TEST(StorageCleanup, LiveDatabaseReachedThroughALinkIsNeverCleanedUp) {
    TempDir links;
    StorageFixture f;
    std::filesystem::create_directory_symlink(f.base(), links / "data");
    // The account is created through the link, so its database really lies in the default folder.
    // The check on `before` confirms that before the clean-up is tried.
    f.start(links / "data", true);
    f.create_account("pw");
    auto before = snapshot(f.base());
    ASSERT_TRUE(before.contains("varelix.db"));
    EXPECT_EQ(
        f.error_text("cmd_storage_cleanup_residuals"),
        R"({"kind":"InvalidInput","message":"default_dir == current_dir, impossible : appartient à l'invariant is_custom"})");
    // The refusal must leave the open session alone. The logout and login that follow then check
    // that the files on disk can still be opened.
    EXPECT_EQ(f.ok("cmd_auth_is_authenticated"), true);
    f.ok("cmd_auth_logout");
    EXPECT_EQ(f.login("pw")["email"], "alice@example.com");
}
