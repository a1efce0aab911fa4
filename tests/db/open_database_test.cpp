// Opening the encrypted database: encryption at rest, the key checks, a new database at the
// latest version with the whole expected schema, the refusal of a newer schema, and the
// safety copies made before an upgrade.
#include "db/installation.h"
#include "db/migrations.h"
#include "db_test_util.h"

#include <sqlite3.h>

#include <fstream>
#include <regex>
#include <set>
#include <thread>

namespace varelix::testing {
namespace {

namespace fs = std::filesystem;

// Looks at the folder itself, not its subfolders, and matches on part of the name, so the -wal and
// -shm files beside a copy are returned too. A count of one therefore also means that no journal
// lies next to the copy. The folder must exist, or the iterator throws.
std::set<std::string> copies_in(fs::path const& folder) {
    std::set<std::string> names;
    for (auto const& entry : fs::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (name.find(".avant-maj-") != std::string::npos)
            names.insert(name);
    }
    return names;
}

// Returns entries such as "table name", the form used in the expected list. It takes two passes
// over the rows because shadow tables can only be recognised once the names of all virtual tables
// are known.
std::set<std::string> schema_objects(db::Connection& connection) {
    auto rows = connection.query("SELECT type, name, sql FROM sqlite_master "
                                 "WHERE type IN ('table', 'index', 'trigger', 'view')");
    EXPECT_TRUE(rows);
    std::set<std::string> virtual_tables;
    for (auto const& row : *rows) {
        // The outer value_or covers a failed read and the inner one a NULL, which SQLite stores as
        // the sql of indexes it creates by itself.
        auto sql = row.get<std::optional<std::string>>(2).value_or(std::nullopt).value_or("");
        if (sql.starts_with("CREATE VIRTUAL TABLE"))
            virtual_tables.insert(*row.get<std::string>(1));
    }
    std::set<std::string> objects;
    // A virtual table `docs` would bring `docs_data`, `docs_idx` and the like, which the full-text
    // engine creates and which are left out here, while `docs` itself stays. Names starting with
    // sqlite_ are reserved for the engine's own objects.
    for (auto const& row : *rows) {
        std::string name = *row.get<std::string>(1);
        bool shadow = false;
        for (auto const& table : virtual_tables)
            for (char const* suffix : {"_data", "_idx", "_docsize", "_config", "_content"})
                shadow = shadow || name == table + suffix;
        if (!name.starts_with("sqlite_") && !shadow)
            objects.insert(*row.get<std::string>(0) + " " + name);
    }
    return objects;
}

// Trailing spaces and carriage returns are cut so that a checkout with Windows line ends compares
// equal. A file that can't be opened gives an empty set, so the caller has to refuse an empty
// result before comparing.
std::set<std::string> expected_objects() {
    std::set<std::string> objects;
    std::ifstream in(migrations_folder() / "expected_schema.txt");
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        if (!line.empty())
            objects.insert(line);
    }
    return objects;
}

TEST(OpenDatabase, NewDatabaseIsEncryptedAtLatestVersionWithTheWholeSchema) {
    TempDir dir;
    auto path = dir / "donnees" / "varelix.db"; // the folder does not exist yet
    {
        // The pool and its connection live only in this block. They must be gone before the raw
        // bytes are read below, because in WAL mode recent pages may sit in the log until the last
        // connection closes.
        auto pool = db::open_database(path, test_key(), db::OpenMode::CreateIfMissing, small_pool());
        ASSERT_TRUE(pool) << pool.error().message;
        auto connection = (*pool)->get();
        ASSERT_TRUE(connection);

        auto rows = (*connection)->query("SELECT version, name FROM schema_version ORDER BY version");
        ASSERT_TRUE(rows);
        auto migrations = db::embedded_migrations();
        // The count is written out on purpose as a number: adding a migration means changing 48
        // here, in the other tests of this file, and in the version 49 used as the newer schema.
        ASSERT_EQ(rows->size(), 48u);
        ASSERT_EQ(migrations.size(), 48u);
        for (size_t i = 0; i < rows->size(); ++i) {
            EXPECT_EQ(*(*rows)[i].get<int64_t>(0), static_cast<int64_t>(i + 1));
            EXPECT_EQ(*(*rows)[i].get<std::string>(1), migrations[i].name);
        }

        auto actual = schema_objects(**connection);
        auto expected = expected_objects();
        ASSERT_FALSE(expected.empty());
        // Comparing in both directions names the objects that differ, where comparing the two sets
        // as a whole would only say that they do.
        for (auto const& name : expected)
            EXPECT_TRUE(actual.contains(name)) << "missing: " << name;
        for (auto const& name : actual)
            EXPECT_TRUE(expected.contains(name)) << "unexpected: " << name;

        auto installation = db::read_installation_id(**connection);
        ASSERT_TRUE(installation);
        EXPECT_TRUE(installation->has_value());
        auto cipher = (*connection)->query_one("PRAGMA cipher_version");
        ASSERT_TRUE(cipher);
        EXPECT_FALSE(cipher->get<std::string>(0)->empty());
        auto journal = (*connection)->query_one("PRAGMA journal_mode");
        EXPECT_EQ(*journal->get<std::string>(0), "wal");
        auto foreign_keys = (*connection)->query_one("PRAGMA foreign_keys");
        EXPECT_EQ(*foreign_keys->get<int64_t>(0), 1);
    }
    EXPECT_TRUE(copies_in(path.parent_path()).empty());

    // Nothing of the file reads as SQLite without the key.
    std::string bytes = read_all(path);
    // An unencrypted database starts with the 15 characters compared below and a zero byte. Table
    // names would also be readable in it, as the schema is stored as text.
    ASSERT_GT(bytes.size(), 16u);
    EXPECT_NE(bytes.substr(0, 15), "SQLite format 3");
    EXPECT_EQ(bytes.find("wardel_users"), std::string::npos);

    // Opening succeeds without a key because SQLite doesn't read the file's header until a
    // statement needs it. The failure therefore shows up at the first query.
    auto plain = db::Connection::open(path, db::OpenMode::MustExist);
    ASSERT_TRUE(plain);
    auto unkeyed = (*plain)->query("SELECT count(*) FROM sqlite_master");
    ASSERT_FALSE(unkeyed);
    EXPECT_EQ(unkeyed.error().message, "file is not a database");

    // Here the wrong key is reported as a crypto error by the opening itself, before any caller
    // can get a connection.
    auto wrong = db::open_database(path, test_key(99), db::OpenMode::MustExist, small_pool());
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error(),
              AppError::crypto("Clé SQLCipher invalide ou DB corrompue : file is not a database"));
}

TEST(OpenDatabase, ReopeningAtLatestVersionChangesNothing) {
    TempDir dir;
    auto path = dir / "varelix.db";
    std::optional<Uuid> first_id;
    {
        auto pool = db::open_database(path, test_key(), db::OpenMode::CreateIfMissing, small_pool());
        ASSERT_TRUE(pool);
        auto connection = (*pool)->get();
        first_id = *db::read_installation_id(**connection);
    }
    auto pool = db::open_database(path, test_key(), db::OpenMode::MustExist, small_pool());
    ASSERT_TRUE(pool) << pool.error().message;
    auto connection = (*pool)->get();
    EXPECT_EQ(*db::read_installation_id(**connection), first_id);
    EXPECT_EQ(*(*connection)->query_one("SELECT count(*) FROM schema_version")->get<int64_t>(0), 48);
    EXPECT_TRUE(copies_in(dir.path()).empty());
}

TEST(OpenDatabase, MustExistRefusesAMissingFileAndCreatesNothing) {
    TempDir dir;
    auto path = dir / "absent" / "varelix.db";
    auto pool = db::open_database(path, test_key(), db::OpenMode::MustExist, small_pool());
    ASSERT_FALSE(pool);
    EXPECT_EQ(pool.error().kind, AppError::Kind::NotFound);
    // Checking the parent folder as well shows that MustExist doesn't create the path on its way
    // to the refusal.
    EXPECT_FALSE(fs::exists(path.parent_path()));
}

TEST(OpenDatabase, NewerSchemaIsRefusedAndTheFileLeftUntouched) {
    TempDir dir;
    auto path = dir / "varelix.db";
    {
        auto pool = db::open_database(path, test_key(), db::OpenMode::CreateIfMissing, small_pool());
        ASSERT_TRUE(pool);
        auto connection = (*pool)->get();
        // 49 is one past the latest version, the smallest value that has to be refused.
        ASSERT_TRUE((*connection)->execute("INSERT INTO schema_version VALUES (49, 'future', 0)"));
    }
    // Read after the first pool is gone, so the inserted row is already in the main file.
    // Otherwise a later write-back could change the bytes without the refused opening being the
    // cause.
    std::string before = read_all(path);
    auto pool = db::open_database(path, test_key(), db::OpenMode::MustExist, small_pool());
    ASSERT_FALSE(pool);
    EXPECT_EQ(pool.error(), AppError::db("SCHEMA_NEWER: base en version 49, ce programme connaît 48"));
    EXPECT_EQ(read_all(path), before);
    EXPECT_TRUE(copies_in(dir.path()).empty());
}

// A database built by the migrations up to `version`, with one user made before the tenant
// column existed when the version allows.
void make_database_at(fs::path const& path, int64_t version) {
    // Goes through a bare connection because open_database would upgrade straight to the latest
    // version. The ASSERT macros return from this helper only, and the calling test carries on
    // after a failure here.
    auto connection = db::Connection::open(path, db::OpenMode::CreateIfMissing);
    ASSERT_TRUE(connection);
    ASSERT_TRUE(db::apply_cipher_key(**connection, test_key()));
    ASSERT_TRUE((*connection)->execute_batch("PRAGMA journal_mode = WAL"));
    ASSERT_TRUE(db::run_migrations_up_to(**connection, version));
    // The insert names no tenant column, so the upgrade has to fill it in for this row.
    if (version < 5) {
        ASSERT_TRUE((*connection)->execute(
            "INSERT INTO wardel_users (id, display_name, email, created_at, updated_at) "
            "VALUES (:id, 'Avant', NULL, 1, 1)",
            {{":id", uuid_v7_at(1)}}));
    }
}

TEST(OpenDatabase, OlderDatabaseIsCopiedThenUpgraded) {
    // 1 and 4 lie before the tenant column and carry a user to convert; 12 and 40 lie after it and
    // have none.
    for (int64_t version : {1, 4, 12, 40}) {
        SCOPED_TRACE(version);
        TempDir dir;
        auto path = dir / "varelix.db";
        make_database_at(path, version);

        auto pool = db::open_database(path, test_key(), db::OpenMode::MustExist, small_pool());
        ASSERT_TRUE(pool) << pool.error().message;
        auto connection = (*pool)->get();
        auto rows = (*connection)->query_one("SELECT count(*), MAX(version) FROM schema_version");
        // A count and a maximum that are both 48 show that the remaining migrations were recorded,
        // not just the last one.
        EXPECT_EQ(*rows->get<int64_t>(0), 48);
        EXPECT_EQ(*rows->get<int64_t>(1), 48);

        auto copies = copies_in(dir.path());
        ASSERT_EQ(copies.size(), 1u);
        // For version 4 the name must read varelix.db.avant-maj-v4-v48- followed by 13 digits. The
        // dots are escaped so that they match only dots.
        std::regex name("varelix\\.db\\.avant-maj-v" + std::to_string(version) + "-v48-[0-9]{13}");
        EXPECT_TRUE(std::regex_match(*copies.begin(), name)) << *copies.begin();
        auto copy = keyed_connection(dir / *copies.begin());
        ASSERT_TRUE(copy);
        // The copy opens with the same key and still has the old version, so it was taken before
        // the first migration ran and is encrypted too.
        EXPECT_EQ(*db::current_schema_version(*copy), version);

        if (version < 5) {
            auto tenant = db::read_tenant_id(**pool);
            ASSERT_TRUE(tenant);
            auto user = (*connection)->query_one("SELECT tenant_id FROM wardel_users");
            ASSERT_TRUE(user);
            EXPECT_EQ(*user->get<Uuid>(0), *tenant);
        }
    }
}

TEST(OpenDatabase, SafetyCopiesKeepTheThreeNewest) {
    TempDir dir;
    auto path = dir / "varelix.db";
    make_database_at(path, 40);
    auto now = fs::file_time_type::clock::now();
    std::vector<std::string> older; // oldest first
    // The names run from v30 with 1000 to v34 with 1004, and the ages from 10 hours down to 6. The
    // time is set after the content, since writing would reset it.
    for (int i = 0; i < 5; ++i) {
        std::string name = "varelix.db.avant-maj-v3" + std::to_string(i) + "-v41-100" + std::to_string(i);
        write_all(dir / name, "old copy");
        write_all(dir / (name + "-wal"), "wal");
        write_all(dir / (name + "-shm"), "shm");
        fs::last_write_time(dir / name, now - std::chrono::hours(10 - i));
        older.push_back(name);
    }
    // Named like a copy but a journal: never counted, never removed as a copy.
    std::string stray = "varelix.db.avant-maj-v9-v41-5-wal";
    write_all(dir / stray, "stray");
    // At 48 hours it is older than all five copies, so it would be the first to go if it were
    // counted as one.
    fs::last_write_time(dir / stray, now - std::chrono::hours(48));

    auto pool = db::open_database(path, test_key(), db::OpenMode::MustExist, small_pool());
    ASSERT_TRUE(pool) << pool.error().message;

    // The five old copies and the one made by this opening give six. The three newest are the new
    // one and indexes 4 and 3, so 0, 1 and 2 go, along with their journals.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(fs::exists(dir / older[i])) << older[i];
        EXPECT_FALSE(fs::exists(dir / (older[i] + "-wal")));
        EXPECT_FALSE(fs::exists(dir / (older[i] + "-shm")));
    }
    for (int i = 3; i < 5; ++i) {
        EXPECT_TRUE(fs::exists(dir / older[i])) << older[i];
        EXPECT_TRUE(fs::exists(dir / (older[i] + "-wal")));
    }
    EXPECT_TRUE(fs::exists(dir / stray));
    size_t new_copies = 0;
    for (auto const& name : copies_in(dir.path()))
        new_copies += name.starts_with("varelix.db.avant-maj-v40-v48-");
    EXPECT_EQ(new_copies, 1u);
}

TEST(ConnectionPool, AWaiterGetsAConnectionBackOrTimesOut) {
    TempDir dir;
    auto options = small_pool();
    options.max_size = 1;
    options.connection_timeout = std::chrono::milliseconds(200);
    auto pool = db::open_database(dir / "varelix.db", test_key(), db::OpenMode::CreateIfMissing, options);
    ASSERT_TRUE(pool);
    {
        auto held = (*pool)->get();
        ASSERT_TRUE(held);
        // The only connection is lent out, so this call waits the 200 ms of the options and then
        // fails.
        auto second = (*pool)->get();
        ASSERT_FALSE(second);
        EXPECT_EQ(second.error().kind, AppError::Kind::Db);
        EXPECT_TRUE(second.error().message.starts_with("timed out waiting for connection"));

        // The connection moves into the thread, which gives it back after 50 ms when `drop` is
        // destroyed. The lambda is mutable because moving out of a capture changes it.
        std::thread release([held = std::move(*held)]() mutable {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            auto drop = std::move(held);
        });
        // The explicit five seconds replace the 200 ms of the options, leaving room for a slow
        // machine.
        auto waited = (*pool)->get(std::chrono::seconds(5));
        // EXPECT, not ASSERT: returning here before the join would destroy a running thread
        // object, which ends the program.
        EXPECT_TRUE(waited);
        release.join();
    }
    EXPECT_EQ((*pool)->state().connections, 1u);
    EXPECT_EQ((*pool)->state().idle, 1u);
}

// The pool keys every connection itself: when none can be set up, its time-out names the
// last connection failure, in the display form of that error.
TEST(ConnectionPool, BuildThatCannotKeyItsConnectionsNamesTheLastFailure) {
    TempDir dir;
    auto path = dir / "varelix.db";
    // Creates the file with the right key first, so that the build below fails on the key and not
    // on a missing file.
    ASSERT_TRUE(db::open_database(path, test_key(), db::OpenMode::CreateIfMissing, small_pool()));
    auto options = small_pool();
    options.connection_timeout = std::chrono::seconds(2);
    // Building the pool directly skips the key check that open_database reports as a crypto error.
    // The failure arrives as a Db time-out instead, with the crypto message inside it.
    auto pool = db::ConnectionPool::build(path, db::OpenMode::MustExist, test_key(99), options);
    ASSERT_FALSE(pool);
    EXPECT_EQ(pool.error(), AppError::db("timed out waiting for connection: Crypto error: "
                                         "Clé SQLCipher invalide ou DB corrompue : file is not a database"));
}

TEST(ConnectionPool, EveryPooledConnectionIsKeyedAndSetUp) {
    TempDir dir;
    db::PoolOptions options; // the real settings: 8 connections opened up front
    auto pool = db::open_database(dir / "varelix.db", test_key(), db::OpenMode::CreateIfMissing, options);
    ASSERT_TRUE(pool);
    EXPECT_EQ((*pool)->state().connections, 8u);
    // Holding on to the connections makes the pool hand out a different one on each turn; if they
    // were given back, the same one could be checked eight times.
    std::vector<db::PooledConnection> all;
    for (int i = 0; i < 8; ++i) {
        auto connection = (*pool)->get();
        ASSERT_TRUE(connection);
        auto settings = (*connection)->query_one(
            "SELECT (SELECT foreign_keys FROM pragma_foreign_keys), (SELECT synchronous FROM pragma_synchronous), "
            "(SELECT cache_size FROM pragma_cache_size), (SELECT temp_store FROM pragma_temp_store), "
            "tenant_id_hex(NULL) IS NULL");
        ASSERT_TRUE(settings) << settings.error().message;
        EXPECT_EQ(*settings->get<int64_t>(0), 1);
        EXPECT_EQ(*settings->get<int64_t>(1), 1); // NORMAL
        // A negative cache_size counts KiB instead of pages: 65536 KiB is 64 MiB.
        EXPECT_EQ(*settings->get<int64_t>(2), -65536);
        EXPECT_EQ(*settings->get<int64_t>(3), 2); // MEMORY
        EXPECT_EQ(*settings->get<int64_t>(4), 1);
        all.push_back(std::move(*connection));
    }
}

} // namespace
} // namespace varelix::testing
