// Path texts: trimming, parents, disk roots and labels, and the byte range of a subtree.
#include "foldane/paths.h"
#include "foldane/registration.h"

#include <gtest/gtest.h>

using namespace varelix::foldane;

TEST(FoldanePaths, TrimParentAndDisplayName) {
    EXPECT_EQ(trim_trailing_separators("/a/b//"), "/a/b");
    // The root trims to an empty text, and parent_path gives the same empty text for a path
    // directly below the root. Callers therefore have to read an empty result as the root or as no
    // parent.
    EXPECT_EQ(trim_trailing_separators("/"), "");
    EXPECT_EQ(parent_path("/a/b/c.txt"), "/a/b");
    EXPECT_EQ(parent_path("/a/b/"), "/a");
    EXPECT_EQ(parent_path("/a"), "");
    EXPECT_EQ(parent_path("/"), "");
    EXPECT_EQ(parent_path("C:\\x"), "C:");
    // The separator is added only when the folder does not already end with one, so the root gives
    // /a and not //a.
    EXPECT_EQ(join_entry_path("/", "a"), "/a");
    EXPECT_EQ(join_entry_path("C:\\Data\\", "a"), "C:\\Data\\a");
    EXPECT_EQ(folder_display_name("/Users/me/Docs/"), "Docs");
    EXPECT_EQ(folder_display_name("/"), "");
}

TEST(FoldanePaths, DiskRootsAndLabels) {
    struct Case {
        char const* path;
        char const* root;
        char const* label;
    };
    Case const cases[] = {
        {"/Volumes/Stick/Photos", "/", "Racine (/)"},
        {"c:/data", "C:\\", "Disque (C:)"},
        {"C:", "C:", "Disque (C:)"},
        {"\\\\nas\\share\\docs", "\\\\nas\\share\\", "share"},
        {"\\\\nas", "\\\\nas", "nas"},
        {"docs/x", "docs/x", "x"},
        {"", "", ""},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(disk_root_of(c.path), c.root) << c.path;
        EXPECT_EQ(disk_label_of(disk_root_of(c.path)), c.label) << c.path;
    }
}

// The range is what makes subtree queries exact: byte order, so letter case and LIKE's
// wildcards are literal, and a sibling sharing a prefix stays outside.
TEST(FoldanePaths, SubtreeRangeIsExact) {
    // Both bounds are excluded, so the folder itself is outside its range. std::string compares
    // bytes as unsigned values.
    auto inside = [](std::string const& folder, std::string const& path) {
        auto range = paths_below(folder);
        return path > range.lower && path < range.upper;
    };
    EXPECT_TRUE(inside("/d/a", "/d/a/x/y"));
    EXPECT_TRUE(inside("/d/a/", "/d/a/x"));
    EXPECT_FALSE(inside("/d/a", "/d/a"));
    EXPECT_FALSE(inside("/d/a", "/d/a/"));
    // The slash (2F) sorts before letters and digits, so the upper bound can fall between what is
    // below /d/a and its sibling /d/ab.
    EXPECT_FALSE(inside("/d/a", "/d/ab"));
    EXPECT_FALSE(inside("/x/Docs", "/x/docs/f"));
    EXPECT_FALSE(inside("/d/5%_@", "/d/5xyz/f"));
    EXPECT_TRUE(inside("/", "/anything"));
    EXPECT_TRUE(inside("", "/anything"));
    EXPECT_TRUE(inside("C:\\Data", "C:\\Data\\f"));
    // The range uses the separator found in the folder's own text, so a path that continues with
    // the other one is outside.
    EXPECT_FALSE(inside("C:\\Data", "C:\\Data/f"));
}
