// Portable-mode detection from the executable's location.
#include "lib/portable_mode.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

using namespace varelix;
using varelix::testing::TempDir;

// For an executable inside "X.app/Contents/MacOS" the folder is looked for beside the bundle, so
// "Apps/X.app/Contents/MacOS/x" leads to "Apps/VARELIX-donnees". Otherwise it is looked for beside
// the executable. The match on ".app" is case-sensitive, so "X.APP" counts as a plain folder.
TEST(PortableMode, LayoutCases) {
    struct Case {
        char const* name;
        char const* executable;  // under the temp root
        char const* folder;      // created as a directory, or nullptr
        char const* file;        // created as a regular file, or nullptr
        char const* want;        // expected portable folder, or nullptr
    } const cases[] = {
        {"bundle: beside the bundle", "Apps/X.app/Contents/MacOS/x", "Apps/VARELIX-donnees", nullptr,
         "Apps/VARELIX-donnees"},
        {"bundle: not beside the executable", "Apps/X.app/Contents/MacOS/x", "Apps/X.app/Contents/MacOS/VARELIX-donnees",
         nullptr, nullptr},
        {"plain folder", "opt/tool/bin/x", "opt/tool/bin/VARELIX-donnees", nullptr, "opt/tool/bin/VARELIX-donnees"},
        {"upper-case APP is no bundle", "Apps/X.APP/Contents/MacOS/x", "Apps/X.APP/Contents/MacOS/VARELIX-donnees",
         nullptr, "Apps/X.APP/Contents/MacOS/VARELIX-donnees"},
        {"a regular file does not count", "opt/tool/bin/x", nullptr, "opt/tool/bin/VARELIX-donnees", nullptr},
        {"nothing there", "opt/tool/bin/x", nullptr, nullptr, nullptr},
    };
    for (auto const& c : cases) {
        // A new root for each case keeps a folder made for one row from being found by the next.
        TempDir root;
        if (c.folder)
            std::filesystem::create_directories(root / c.folder);
        if (c.file)
            varelix::testing::write_all(root / c.file, "");
        // The executable is not created: detection works from its path and needs nothing to exist
        // there.
        auto mode = detect_portable_mode(root / c.executable);
        if (c.want)
            EXPECT_EQ(mode.folder, root / c.want) << c.name;
        else
            EXPECT_FALSE(mode.folder) << c.name;
    }
}

// The result is the path of the link, not of the directory it points to, so the folder keeps the
// name the user sees.
TEST(PortableMode, SymbolicLinkToADirectoryTurnsItOn) {
    TempDir root;
    std::filesystem::create_directories(root / "elsewhere");
    std::filesystem::create_directories(root / "opt/bin");
    std::filesystem::create_directory_symlink(root / "elsewhere", root / "opt/bin/VARELIX-donnees");
    EXPECT_EQ(detect_portable_mode(root / "opt/bin/x").folder, root / "opt/bin/VARELIX-donnees");
}

// Covers an executable directly in the root and one folder below it. These are fixed absolute
// paths outside any temporary root, and the test creates nothing for them.
TEST(PortableMode, TopLevelExecutablesAreNeverPortable) {
    EXPECT_FALSE(detect_portable_mode("/x").folder);
    EXPECT_FALSE(detect_portable_mode("/top/x").folder);
}
