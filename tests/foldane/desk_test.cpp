// Opening in the file browser, disks and cloud folders: the commands that look at the live
// system without the index.
#include "explorer_services.h"
#include "foldane/foldane_factory.h"

#include <gtest/gtest.h>

using namespace varelix;
using namespace varelix::testing;
using nlohmann::json;

// An item counts as existing when its own entry does: the broken link is handed over although its
// target is missing. The name "--help" must arrive as a path like any other. The last check shows
// that neither refused call reached the opener.
TEST(FoldaneOpen, HandsExistingItemsToTheDefaultApplication) {
    SessionFixture s;
    ExplorerServices services(s);
    FolderTree tree;
    std::filesystem::create_symlink(tree.path("nowhere"), tree.path("broken"));
    auto dashed = tree.file("--help");

    EXPECT_EQ(s.ok("cmd_foldane_open_in_os_explorer", {{"path", tree.path("broken")}}), nullptr);
    EXPECT_EQ(s.ok("cmd_foldane_open_in_os_explorer", {{"path", dashed}}), nullptr);
    EXPECT_EQ(s.error_text("cmd_foldane_open_in_os_explorer", {{"path", tree.path("gone")}}),
              json({{"kind", "PathNotFound"}, {"message", tree.path("gone")}}).dump());
    EXPECT_EQ(s.error_text("cmd_foldane_open_in_os_explorer", {{"path", ""}}),
              R"({"kind":"InvalidInput","message":"empty path"})");
    EXPECT_EQ(services.files->opened(), (std::vector<std::string>{tree.path("broken"), dashed}));
}

TEST(FoldaneDisks, RootFirstThenVolumes) {
    SessionFixture s;
    auto disks = s.ok("cmd_foldane_list_disks");
    ASSERT_FALSE(disks.empty());
    // Comparing the dumped text fixes the order of the keys as well as their values.
    EXPECT_EQ(disks[0].dump(), R"x({"label":"Racine (/)","root_path":"/","kind":"internal"})x");
    // May run zero times: a machine with no removable volume passes on the root entry alone.
    for (size_t i = 1; i < disks.size(); ++i) {
        EXPECT_EQ(disks[i]["kind"], "usb");
        EXPECT_TRUE(disks[i]["root_path"].get<std::string>().ends_with("/"));
    }
}

TEST(FoldaneCloudFolders, FromVariablesAndTheHomeFolder) {
    SessionFixture s;
    FolderTree tree;
    tree.folder("OneDrive");
    tree.folder("Dropbox");
    tree.folder("Library/CloudStorage/GoogleDrive-me");
    tree.file("Library/CloudStorage/not-a-folder");
    // The byte 0xff is not valid UTF-8. The folder is still listed, with U+FFFD (bytes ef bf bd)
    // in place of that byte in both label and path.
    tree.folder(std::string("Library/CloudStorage/bad\xff"));
    std::string one_drive = tree.root() + "/ONEDRIVE";
    ScopedEnv home("HOME", tree.root().c_str());
    ScopedEnv variable("OneDrive", (tree.root() + "/OneDrive").c_str());
    ScopedEnv consumer("OneDriveConsumer", one_drive.c_str()); // other case, and missing on disk
    ScopedEnv commercial("OneDriveCommercial", nullptr);

    auto folders = s.ok("cmd_foldane_list_cloud_folders");
    std::vector<std::pair<std::string, std::string>> found;
    for (auto const& folder : folders) {
        EXPECT_EQ(folder["kind"], "cloud");
        found.emplace_back(folder["label"], folder["root_path"]);
    }
    // The first two entries keep their place, so OneDrive before Dropbox is part of the check. The
    // rest come from listing a folder, whose order is not fixed, and are sorted; 'G' sorts before
    // 'b' by byte value.
    std::sort(found.begin() + 2, found.end());
    auto storage = tree.root() + "/Library/CloudStorage/";
    EXPECT_EQ(found, (std::vector<std::pair<std::string, std::string>>{
                         {"OneDrive", tree.root() + "/OneDrive"},
                         {"Dropbox", tree.root() + "/Dropbox"},
                         {"GoogleDrive-me", storage + "GoogleDrive-me"},
                         {"bad\xef\xbf\xbd", storage + "bad\xef\xbf\xbd"},
                     }));

    ScopedEnv no_home("HOME", nullptr);
    ScopedEnv no_variable("OneDrive", nullptr);
    ScopedEnv no_consumer("OneDriveConsumer", nullptr);
    // With no home folder and no variable there is nowhere to look, which gives an empty list and
    // not an error.
    EXPECT_EQ(s.ok("cmd_foldane_list_cloud_folders").dump(), "[]");
}

// The empty path would be InvalidInput with a session, so getting SessionRequired for the open
// command shows that the session is checked before the arguments.
TEST(FoldaneDesk, EveryCommandNeedsASession) {
    SessionFixture s;
    ExplorerServices services(s);
    s.logout();
    for (auto command : {"cmd_foldane_list_disks", "cmd_foldane_list_cloud_folders", "cmd_foldane_open_in_os_explorer"})
        EXPECT_EQ(s.error_text(command, {{"path", ""}}), R"({"kind":"SessionRequired"})") << command;
    EXPECT_TRUE(services.files->opened().empty());
}
