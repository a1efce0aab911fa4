// Folder colours, inheritance and propagation to descendants.
#include "foldane/foldane_factory.h"

#include <gtest/gtest.h>

using namespace varelix;
using namespace varelix::testing;
using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// Sets colours and inheritance flags through the commands, then checks the colour each folder ends
// up showing. A folder shows its own colour, or else the nearest one found by walking up a limited
// number of parents whose inheritance is not switched off. Bulk colouring works the other way,
// writing a colour to the registered folders below a path. State builds up within each test, so
// its steps cannot be reordered freely.
void set_color(SessionFixture& s, std::string const& path, json name) {
    s.ok("cmd_foldane_set_folder_color", {{"folderCanonicalPath", path}, {"colorName", name}});
}

// Switching inheritance on also clears the folder's own colour, while switching it off leaves the
// colour alone, so the order of this call and set_color matters.
void set_inherit(SessionFixture& s, std::string const& path, bool inherit) {
    s.ok("cmd_foldane_set_folder_inherit", {{"folderCanonicalPath", path}, {"inherit", inherit}});
}

// The colour name shown for a folder, or "" for none.
std::string shown(SessionFixture& s, std::string const& path) {
    auto color = s.ok("cmd_foldane_resolve_folder_color", {{"folderCanonicalPath", path}});
    return color.is_null() ? "" : color["name"].get<std::string>();
}

ordered_json counts(SessionFixture& s, std::string const& path) {
    return s.ok("cmd_foldane_count_descendants", {{"folderCanonicalPath", path}});
}

// Without override_existing, descendants that have a colour of their own are left as they are and
// reported as skipped.
ordered_json apply(SessionFixture& s, std::string const& path, std::string const& color, bool override_existing) {
    return s.ok("cmd_foldane_apply_color_to_descendants",
                {{"folderCanonicalPath", path}, {"colorName", color}, {"overrideExisting", override_existing}});
}

} // namespace

TEST(FoldaneColors, PaletteIsTheSameEightForEveryTenant) {
    SessionFixture s;
    auto palette = s.ok("cmd_foldane_list_folder_colors");
    ASSERT_EQ(palette.size(), 8u);
    EXPECT_EQ(palette[4].dump(),
              R"({"id":5,"name":"teal","hex_clair":"#0f766e","hex_sombre":"#14b8a6","hex_nuit":"#5eead4"})");
    EXPECT_EQ(palette[7]["name"], "rose");
    s.login_as(uuid_v7_at(1));
    // The whole reply is compared, so ids, names, hex values and order must all agree between
    // tenants.
    EXPECT_EQ(s.ok("cmd_foldane_list_folder_colors"), palette);
}

TEST(FoldaneColors, SettingRegistersTheFolderAndUnknownNamesWriteNothing) {
    SessionFixture s;
    set_color(s, "/a/b", "teal");
    EXPECT_EQ(shown(s, "/a/b"), "teal");
    EXPECT_EQ(count_rows(s, "foldane_folders"), 1); // ancestors get no rows
    // Names are matched exactly, without trimming or case folding. An empty name is an unknown
    // colour; only leaving the name out clears the colour.
    for (auto name : {"Teal", " teal", ""})
        EXPECT_EQ(s.error_text("cmd_foldane_set_folder_color", {{"folderCanonicalPath", "/new"}, {"colorName", name}}),
                  json({{"kind", "InvalidInput"}, {"message", std::string("unknown color: ") + name}}).dump());
    // The name has to be checked before the folder is registered, otherwise "/new" would have
    // added a row here.
    EXPECT_EQ(count_rows(s, "foldane_folders"), 1);
    EXPECT_EQ(count_rows(s, "foldane_disks"), 1);
    // One set of arguments serves both commands: each finds its own field beside the shared empty
    // path.
    for (auto command : {"cmd_foldane_set_folder_color", "cmd_foldane_set_folder_inherit"})
        EXPECT_EQ(s.error_text(command, {{"folderCanonicalPath", ""}, {"colorName", "red"}, {"inherit", true}}),
                  R"({"kind":"InvalidInput","message":"empty canonical_path"})");
    // Only a path of length zero is refused; a single space is taken as a path and stored as
    // written.
    set_color(s, " ", "red");
    EXPECT_EQ(shown(s, " "), "red");
    s.ok("cmd_foldane_set_folder_color", {{"folderCanonicalPath", "/a/b"}}); // absent name clears
    EXPECT_EQ(shown(s, "/a/b"), "");
}

TEST(FoldaneColors, InheritanceWalksAtMostFiveRows) {
    SessionFixture s;
    set_color(s, "/a", "red");
    set_inherit(s, "/a/b/c/d/e/f", true);
    EXPECT_EQ(shown(s, "/a/b/c/d/e/f"), ""); // /a would be the sixth row
    // The walk counts the folder itself: f, e, d, c, b are its five steps, so /a/b is the last
    // that can answer. Folders without a row use up a step as well, or /a would have been reached
    // above.
    set_color(s, "/a/b", "blue");
    EXPECT_EQ(shown(s, "/a/b/c/d/e/f"), "blue");
    // No row: passed like an inheriting folder, and registering it keeps it so. A row
    // without colour whose inheritance is off stops.
    EXPECT_EQ(shown(s, "/a/x"), "red");
    s.ok("cmd_foldane_resolve_or_index_folder", {{"canonicalPath", "/a/b/c"}});
    EXPECT_EQ(shown(s, "/a/b/c"), "blue");
    // The walk now ends at /a/b/c, which has no colour, so it and the folders below it lose the
    // blue of /a/b.
    set_inherit(s, "/a/b/c", false);
    EXPECT_EQ(shown(s, "/a/b/c/d/e/f"), "");
    EXPECT_EQ(shown(s, "/a/b/c"), "");
    // Inheritance on drops the own colour; off keeps whatever colour there is.
    set_inherit(s, "/a/b/c", true);
    EXPECT_EQ(shown(s, "/a/b/c/d/e/f"), "blue");
    set_color(s, "/a/b/c", "green");
    // Green is dropped here, which lets the blue of /a/b show again. Were it kept, the folder's
    // own colour would win over the inherited one.
    set_inherit(s, "/a/b/c", true);
    EXPECT_EQ(shown(s, "/a/b/c"), "blue");
    set_color(s, "/a/b/c", "green");
    set_inherit(s, "/a/b/c", false);
    EXPECT_EQ(shown(s, "/a/b/c"), "green");
    // The root's colour is its own only; a trailing separator is looked up as written.
    set_color(s, "/", "amber");
    EXPECT_EQ(shown(s, "/"), "amber");
    EXPECT_EQ(shown(s, "/Users"), "");
    // "/a/b/" has no row of its own and its walk goes on to "/a", so the answer is red and not the
    // blue of "/a/b".
    EXPECT_EQ(shown(s, "/a/b/"), "red");
    // Letter case names another folder.
    EXPECT_EQ(shown(s, "/A/b"), "");

    // The batch answers one entry per path asked for, in the same order: repeats are kept and a
    // folder without a colour gives null. Callers can match results by position.
    auto list = s.ok("cmd_foldane_resolve_folder_colors", {{"folderCanonicalPaths", {"/a/b", "/a/b", "/none"}}});
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], list[1]);
    EXPECT_EQ(list[0]["name"], "blue");
    EXPECT_TRUE(list[2].is_null());
    EXPECT_EQ(s.ok("cmd_foldane_resolve_folder_colors", {{"folderCanonicalPaths", json::array()}}), json::array());
    s.logout();
    EXPECT_EQ(s.error_text("cmd_foldane_resolve_folder_color", {{"folderCanonicalPath", "/a"}}),
              R"({"kind":"SessionRequired"})");
}

TEST(FoldaneColors, StateShowsTheFoldersOwnColourAndInheritanceFlag) {
    SessionFixture s;
    auto state = [&s](std::string const& path) {
        return s.ok("cmd_foldane_folder_color_state", {{"folderCanonicalPath", path}}).dump();
    };
    EXPECT_EQ(state("/a"), R"({"color_name":null,"inherit":true})"); // no row: inherits, as resolved
    set_color(s, "/a", "blue");
    set_inherit(s, "/a", false);
    EXPECT_EQ(state("/a"), R"({"color_name":"blue","inherit":false})");
    set_inherit(s, "/a/b", true);
    EXPECT_EQ(state("/a/b"), R"({"color_name":null,"inherit":true})");
    // Inheritance is off on /a, yet its blue still reaches /a/b: a folder's own colour is looked
    // at before its flag, which only stops the walk from going further up.
    EXPECT_EQ(shown(s, "/a/b"), "blue"); // the inherited colour is not the folder's own
    set_inherit(s, "/a/b", false);
    EXPECT_EQ(state("/a/b"), R"({"color_name":null,"inherit":false})");
    EXPECT_EQ(shown(s, "/a/b"), "");
}

TEST(FoldaneColors, OpeningAFolderKeepsTheColourItInherits) {
    SessionFixture s;
    FolderTree tree;
    tree.file("projets/2024/plan.txt");
    set_color(s, tree.root(), "green");
    EXPECT_EQ(shown(s, tree.path("projets")), "green");
    // Any row a scan leaves for a folder must have inheritance on. A row without colour and with
    // inheritance off would end the walk there and hide the green of the root.
    scan(s, tree.path("projets"));
    scan(s, tree.path("projets/2024"));
    EXPECT_EQ(shown(s, tree.path("projets")), "green");
    EXPECT_EQ(shown(s, tree.path("projets/2024")), "green");
    EXPECT_EQ(s.ok("cmd_foldane_folder_color_state", {{"folderCanonicalPath", tree.path("projets")}})["inherit"], true);
}

TEST(FoldaneDescendants, CountsAndColoursOnlyTheSubtreeExactly) {
    SessionFixture s;
    // Near misses for the subtree match: "/d/ab" shares the text of "/d/a" but not the separator,
    // and "/d/A" differs in case. "%" and "_" are wildcards in SQL LIKE and must count as plain
    // characters here.
    for (auto path : {"/d/a", "/d/a/x", "/d/a/x/y", "/d/a/z", "/d/ab", "/d/A/w", "/d/5%_@/k", "/d/5xyz/k"})
        s.ok("cmd_foldane_resolve_or_index_folder", {{"canonicalPath", path}});
    set_color(s, "/d/a", "rose");
    set_color(s, "/d/a/z", "red");

    // The three are x, x/y and z; only z has a colour. The rose of /d/a is not counted, as the
    // folder is not its own descendant.
    EXPECT_EQ(counts(s, "/d/a").dump(), R"({"total":3,"with_color":1,"without_color":2})");
    // A trailing separator makes no difference here, unlike when a folder's colour is resolved.
    EXPECT_EQ(counts(s, "/d/a/"), counts(s, "/d/a"));
    EXPECT_EQ(counts(s, "/d/5%_@")["total"], 1);
    EXPECT_EQ(counts(s, "/none").dump(), R"({"total":0,"with_color":0,"without_color":0})");
    // With nothing to colour, the answer comes before the colour name is checked, so even "nope"
    // is accepted; further down, an unknown name is refused once there are descendants.
    EXPECT_EQ(apply(s, "/none", "nope", false).dump(), R"({"applied":0,"skipped":0})");

    EXPECT_EQ(apply(s, "/d/a", "blue", false).dump(), R"({"applied":2,"skipped":1})");
    EXPECT_EQ(shown(s, "/d/a/z"), "red");
    EXPECT_EQ(shown(s, "/d/a/x/y"), "blue");
    EXPECT_EQ(shown(s, "/d/a"), "rose");
    EXPECT_EQ(shown(s, "/d/ab"), "");
    EXPECT_EQ(shown(s, "/d/A/w"), "");
    // Overriding reaches all three, including z, which was skipped before and turns from red to
    // blue.
    EXPECT_EQ(apply(s, "/d/a/", "blue", true).dump(), R"({"applied":3,"skipped":0})");
    EXPECT_EQ(shown(s, "/d/a/z"), "blue");
    EXPECT_EQ(shown(s, "/d/5xyz/k"), "");

    EXPECT_EQ(s.error_text("cmd_foldane_apply_color_to_descendants",
                           {{"folderCanonicalPath", "/d/a"}, {"colorName", "Teal"}, {"overrideExisting", true}}),
              R"({"kind":"InvalidInput","message":"unknown color: Teal"})");
    for (auto command : {"cmd_foldane_count_descendants", "cmd_foldane_apply_color_to_descendants"})
        EXPECT_EQ(s.error_text(command, {{"folderCanonicalPath", ""}, {"colorName", "red"}, {"overrideExisting", true}}),
                  R"({"kind":"InvalidInput","message":"empty folder_path"})");
}

TEST(FoldaneDescendants, AThousandAreColouredAndOneMoreIsRefusedWhole) {
    SessionFixture s;
    {
        auto conn = s.conn();
        auto disk = s.ok("cmd_foldane_resolve_or_index_folder", {{"canonicalPath", "/big"}});
        // The thousand rows go in as one transaction, each copying tenant and disk from the "/big"
        // row, so that folder has to be registered first.
        ASSERT_TRUE(conn.connection().execute_batch("BEGIN"));
        for (int i = 0; i < 1000; ++i)
            ASSERT_TRUE(conn.execute("INSERT INTO foldane_folders (id, tenant_id, disk_id, canonical_path, created_at) "
                                     "SELECT randomblob(16), tenant_id, disk_id, :path, 0 FROM foldane_folders "
                                     "WHERE tenant_id = :tenant AND canonical_path = '/big'",
                                     {{":path", "/big/" + std::to_string(i)}}));
        ASSERT_TRUE(conn.connection().execute_batch("COMMIT"));
    }
    EXPECT_EQ(apply(s, "/big", "green", false).dump(), R"({"applied":1000,"skipped":0})");
    // The limit is inclusive: 1000 passed above, and this folder makes 1001, the number the
    // refusal carries in its message.
    s.ok("cmd_foldane_resolve_or_index_folder", {{"canonicalPath", "/big/extra"}});
    EXPECT_EQ(s.error_text("cmd_foldane_apply_color_to_descendants",
                           {{"folderCanonicalPath", "/big"}, {"colorName", "red"}, {"overrideExisting", true}}),
              R"({"kind":"DescendantsLimitExceeded","message":1001})");
    // The count is checked before anything is written: all 1000 earlier colours are still there,
    // the new folder has none, and "/big/0" is green although overriding was asked for.
    EXPECT_EQ(counts(s, "/big")["with_color"], 1000);
    EXPECT_EQ(shown(s, "/big/0"), "green");
}
