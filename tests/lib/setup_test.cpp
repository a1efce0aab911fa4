// The setup step: folders, records, the reset variable and the managed states.
#include "lib/setup.h"

#include "auth/auth_state.h"
#include "context/storage_state.h"
#include "kalora/reminders_handle.h"
#include "logfile/log_writer.h"
#include "support/headless_shell.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

using namespace varelix;
using varelix::testing::HeadlessShell;
using varelix::testing::read_all;
using varelix::testing::ScopedEnv;
using varelix::testing::TempDir;
using varelix::testing::write_all;

namespace {

// Member order matters. The shell is built from root, so root comes first; destruction runs in
// reverse, so app goes before the context and the shell that it points to.
struct SetupFixture {
    TempDir root;
    HeadlessShell shell{root / "app"};
    AppContext context = generate_context(FrontendAssets{});
    App app;

    // The app holds plain pointers to members of this fixture, which must therefore stay where it
    // was built and outlive any use of the app.
    SetupFixture() {
        app.shell = &shell;
        app.context = &context;
    }
    // The body of a destructor runs before the members are destroyed, so the log file is closed
    // while the temporary folder still exists.
    ~SetupFixture() { log::close_log_file(); }
    // Reads the log under the shell's own folder. A start with a portable folder logs elsewhere,
    // so that test checks its path directly.
    std::string log() const { return read_all(root / "app" / "journaux" / "varelix.log"); }
};

} // namespace

TEST(Setup, FirstStartOfADefaultInstallation) {
    ScopedEnv reset("VARELIX_RESET_DB", nullptr);
    SetupFixture f;
    ASSERT_TRUE(setup(f.app, {}));
    auto const& storage = f.app.states.get<StorageState>();
    EXPECT_EQ(storage.app_dir, f.root / "app");
    // Without a stored pointer the three folders are one and the same, and is_custom stays false.
    EXPECT_EQ(storage.data_dir, storage.app_dir);
    EXPECT_EQ(storage.default_data_dir, storage.app_dir);
    EXPECT_FALSE(storage.is_custom);
    EXPECT_EQ(f.app.states.get<AuthState>().db_path(), f.root / "app" / "varelix.db");
    auto log = f.log();
    EXPECT_NE(log.find(" INFO varelix_desktop_lib: VARELIX 1.0.2 (linux x86_64)\n"), std::string::npos);
    EXPECT_NE(log.find("data_dir : " + (f.root / "app").string() + " (custom=false)\n"), std::string::npos);
    EXPECT_NE(log.find("DB path : " + (f.root / "app" / "varelix.db").string()), std::string::npos);
    // A default start leaves no pointer file behind; the absence of storage.json is itself the
    // default.
    EXPECT_FALSE(std::filesystem::exists(f.root / "app" / "storage.json"));
    // The start leaves the reminders running. The test stops them itself and checks that the state
    // follows, before the fixture is torn down.
    auto& reminders = f.app.states.get<RemindersHandle>();
    EXPECT_TRUE(reminders.is_running());
    reminders.stop();
    EXPECT_FALSE(reminders.is_running());
}

// The portable folder does not exist beforehand, so the start has to create it along with its log
// folder. It takes the place of the folder given by the shell, which is "app" under the same root.
TEST(Setup, PortableFolderIsTheBase) {
    SetupFixture f;
    SetupOptions options;
    options.portable_folder = f.root / "VARELIX-donnees";
    ASSERT_TRUE(setup(f.app, options));
    EXPECT_EQ(f.app.states.get<StorageState>().app_dir, f.root / "VARELIX-donnees");
    EXPECT_TRUE(std::filesystem::exists(f.root / "VARELIX-donnees" / "journaux" / "varelix.log"));
}

// The reset happens for the exact text "1" and for none of the near misses listed: "true", "01",
// "1 " with a trailing space, or an empty value.
TEST(Setup, ResetVariableCases) {
    struct Case {
        char const* name;
        char const* value;
        bool with_db;
        bool removes;
    } const cases[] = {
        {"exactly 1", "1", true, true},
        {"true", "true", true, false},
        {"01", "01", true, false},
        {"1 and a space", "1 ", true, false},
        {"empty", "", true, false},
        // A stray journal with no database is removed too, so that the next database never
        // pairs with it.
        {"only stray companions", "1", false, true},
    };
    for (auto const& c : cases) {
        // Set before the fixture is built and kept until the end of the loop body, so the value is
        // in place when setup reads it.
        ScopedEnv reset("VARELIX_RESET_DB", c.value);
        SetupFixture f;
        auto data = f.root / "app";
        if (c.with_db) {
            // The contents are placeholders and no real database. The start must still succeed,
            // also in the rows where these files are kept.
            write_all(data / "varelix.db", "db");
            write_all(data / "auth" / "key_envelopes.json", "{}");
        }
        // Written in every case, with or without a database, which is what lets the last row test
        // stray companions on their own.
        write_all(data / "varelix.db-wal", "wal");
        write_all(data / "varelix.db-shm", "shm");
        ASSERT_TRUE(setup(f.app, {})) << c.name;
        EXPECT_EQ(std::filesystem::exists(data / "varelix.db-wal"), !c.removes) << c.name;
        EXPECT_EQ(std::filesystem::exists(data / "varelix.db-shm"), !c.removes) << c.name;
        if (c.with_db) {
            // When the reset applies, the file must be absent after setup has returned, so this
            // also shows that the start does not create a new database in its place.
            EXPECT_EQ(std::filesystem::exists(data / "varelix.db"), !c.removes) << c.name;
            EXPECT_EQ(std::filesystem::exists(data / "auth"), !c.removes) << c.name;
            auto log = f.log();
            // Comparing the search result with c.removes checks both directions: the message is
            // there after a removal and missing when nothing was removed.
            EXPECT_EQ(log.find("VARELIX_RESET_DB=1 — suppression de la DB existante") != std::string::npos, c.removes);
            EXPECT_EQ(log.find("VARELIX_RESET_DB=1 — suppression du dossier auth") != std::string::npos, c.removes);
        }
    }
}

// The test does not create the folder named by the pointer, and setup must succeed all the same.
// The log is still read under "app", so a custom data folder does not move the log.
TEST(Setup, CustomPointerNamesTheDataFolder) {
    SetupFixture f;
    write_all(f.root / "app" / "storage.json", R"({"version": 1, "data_dir": "/srv/varelix-data"})");
    ASSERT_TRUE(setup(f.app, {}));
    EXPECT_EQ(f.app.states.get<StorageState>().data_dir, "/srv/varelix-data");
    EXPECT_TRUE(f.app.states.get<StorageState>().is_custom);
    EXPECT_NE(f.log().find("data_dir : /srv/varelix-data (custom=true)"), std::string::npos);
}

// Data written by an earlier version under the usual umask was readable by every local
// account; the start takes those rights away from the program's entries and only them.
TEST(Setup, TightensTheProgramsExistingDataToItsOwner) {
    SetupFixture f;
    auto app = f.root / "app";
    auto custom = f.root / "custom";
    std::filesystem::create_directories(app / "journaux");
    std::filesystem::create_directories(custom / "auth");
    // Points the data at a second folder, so the start has two places to tighten: the application
    // folder with the pointer and logs, and the custom folder with the database and keys.
    write_all(app / "storage.json", R"({"version": 1, "data_dir": ")" + custom.string() + R"("})");
    write_all(app / "journaux" / "varelix.1.log", "old log");
    for (auto name : {"varelix.db", "varelix.db-wal", "varelix.db-shm", "varelix.db.avant-maj-v12-v41-1",
                      "auth/key_envelopes.json", "notes.txt"})
        write_all(custom / name, "x");
    // Modes are set explicitly, because those given at creation depend on the umask of the test
    // run and could already be tight.
    for (auto const& path : {app, app / "journaux", custom, custom / "auth"})
        std::filesystem::permissions(path, std::filesystem::perms(0755));
    // notes.txt gets the same open mode as the program's files, so that its unchanged 0644 at the
    // end means it was left alone.
    for (auto const& path : {app / "storage.json", app / "journaux" / "varelix.1.log", custom / "varelix.db",
                             custom / "varelix.db-wal", custom / "varelix.db-shm",
                             custom / "varelix.db.avant-maj-v12-v41-1", custom / "auth" / "key_envelopes.json",
                             custom / "notes.txt"})
        std::filesystem::permissions(path, std::filesystem::perms(0644));

    ASSERT_TRUE(setup(f.app, {}));
    // Folders end at 0700 and the program's files at 0600, including the database copy with a
    // longer name. varelix.log did not exist before the start, so its row checks the mode of a
    // newly created file.
    struct Case {
        std::filesystem::path path;
        unsigned mode;
    } const cases[] = {
        {app, 0700},
        {app / "journaux", 0700},
        {app / "journaux" / "varelix.log", 0600},
        {app / "journaux" / "varelix.1.log", 0600},
        {app / "storage.json", 0600},
        {custom, 0700},
        {custom / "varelix.db", 0600},
        {custom / "varelix.db-wal", 0600},
        {custom / "varelix.db-shm", 0600},
        {custom / "varelix.db.avant-maj-v12-v41-1", 0600},
        {custom / "auth", 0700},
        {custom / "auth" / "key_envelopes.json", 0600},
        {custom / "notes.txt", 0644}, // the user's own file beside the data
    };
    // The comparison covers the complete mode, so an extra bit such as setgid would fail it as
    // well as a wrong read or write right.
    for (auto const& c : cases)
        EXPECT_EQ(static_cast<unsigned>(std::filesystem::status(c.path).permissions()), c.mode) << c.path;
}
