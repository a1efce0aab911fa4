// What a new installation creates is readable by its owner only, whatever the umask: the
// data folder and key folder 0700, the database, its journal and the key files 0600.
#include "storage_fixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace varelix;
using namespace varelix::testing;

TEST(FileModes, ANewAccountsFolderDatabaseAndKeyFilesAreTheOwnersOnly) {
    auto previous = ::umask(022);
    TempDir root;
    auto data_dir = root / "new" / "data"; // created by the account creation itself
    StorageFixture f(data_dir, true);
    f.create_account("pw");
    ASSERT_TRUE(write_storage_pointer(f.base(), data_dir.string()));
    ::umask(previous);

    struct Case {
        std::filesystem::path path;
        unsigned mode;
    } const cases[] = {
        {data_dir, 0700},
        {data_dir / "auth", 0700},
        {data_dir / "varelix.db", 0600},
        {data_dir / "varelix.db-wal", 0600},
        {data_dir / "varelix.db-shm", 0600},
        {data_dir / "auth" / "key_envelopes.json", 0600},
        {data_dir / "auth" / "argon2_params.json", 0600},
        {f.base() / "storage.json", 0600},
    };
    for (auto const& c : cases)
        EXPECT_EQ(static_cast<unsigned>(std::filesystem::status(c.path).permissions()), c.mode) << c.path;
}
