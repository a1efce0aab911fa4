// The explorer against a real account: every removal and rename of the program's own files
// is refused, and after a restart the password still opens the data.
#include "auth/account_fixture.h"
#include "context/storage_state.h"
#include "foldane/explorer_services.h"

#include <gtest/gtest.h>

using namespace varelix;
using namespace varelix::testing;
using nlohmann::json;

TEST(FoldaneProtected, TheAccountStillOpensAfterEveryRemovalOfItsFilesWasTried) {
    (void)temporary_trash_files();
    AccountFixture f;
    // The refusals name the path in full, so the expected texts are built on the resolved
    // directory; a link in the temporary path would otherwise make them differ.
    auto data = std::filesystem::canonical(f.data_dir());
    // Kept as a function because it runs twice: the restart gives an application without these
    // states, and they have to be in place before the next command.
    auto install_states = [&] {
        f.app().states.emplace<StorageState>(StorageState{data, data, data, false});
        f.app().states.manage<platform::FileServices>(std::make_shared<RecordingFileServices>());
    };
    install_states();
    f.create();
    // The list covers single files, the folder that holds two of them, the database, and the data
    // directory itself, whose removal would take the rest along.
    std::vector<std::filesystem::path> const own = {data / "auth", data / "auth" / "key_envelopes.json",
                                                    data / "auth" / "argon2_params.json", data / "varelix.db", data};
    // Three commands on five paths make fifteen refusals. newName goes with each command so that
    // one set of arguments serves them all.
    for (auto command : {"cmd_foldane_delete_permanent", "cmd_foldane_delete_to_trash", "cmd_foldane_rename"})
        for (auto const& path : own)
            EXPECT_EQ(f.error(command, {{"canonicalPath", path.string()}, {"newName", "autre"}}).dump(),
                      json({{"kind", "PathNotAllowed"}, {"message", "protected folder: " + path.string()}}).dump())
                << command << " " << path;

    f.restart();
    install_states();
    // The login runs on what is on disk after the restart, so it fails if any attempt damaged a
    // file it needs, even one that was answered with a refusal.
    EXPECT_EQ(f.ok("cmd_auth_login", {{"email", "alice@example.com"}, {"password", "pw"}})["email"],
              "alice@example.com");
}
