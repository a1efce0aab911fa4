// Rename and new folder through the dispatcher, on real folders and a real index.
#include "explorer_services.h"
#include "foldane/entry_name.h"
#include "foldane/foldane_factory.h"

#include <gtest/gtest.h>

using namespace varelix;
using namespace varelix::testing;
using nlohmann::json;

namespace {

// Gives nullopt both for a folder without a colour and for a path that is not indexed, because the
// inner join drops either. Only :p is bound here; the tenant comes with the session's connection,
// so the answer follows whoever is logged in.
std::optional<std::string> folder_color(SessionFixture& s, std::string const& path) {
    auto conn = s.conn();
    auto row =
        conn.query_optional("SELECT c.name FROM foldane_folders f JOIN foldane_folder_colors c ON c.id = f.color_id "
                            "WHERE f.tenant_id = :tenant AND f.canonical_path = :p",
                            {{":p", path}});
    if (!*row)
        return std::nullopt;
    return *(**row).get<std::string>(0);
}

// The table name is joined into the text because SQL cannot bind an identifier; pass only
// literals. Sorting by path lets the tests compare whole lists.
std::vector<std::string> indexed_paths(SessionFixture& s, std::string const& table) {
    auto conn = s.conn();
    auto rows =
        conn.query("SELECT canonical_path FROM " + table + " WHERE tenant_id = :tenant ORDER BY canonical_path");
    std::vector<std::string> paths;
    for (auto const& row : *rows)
        paths.push_back(*row.get<std::string>(0));
    return paths;
}

// An empty string stands for an accepted name, so the table below can hold both outcomes in one
// column.
std::string name_error(std::string const& name) {
    auto checked = foldane::validate_entry_name(name);
    return checked ? "" : checked.error().message();
}

} // namespace

TEST(FoldaneEntryName, NameRuleTable) {
    std::string long_ascii(255, 'a');
    // 255 characters but 510 bytes in UTF-8. That this is accepted while 256 ASCII letters are
    // refused shows that the limit counts characters.
    std::string long_accented;
    for (int i = 0; i < 255; ++i)
        long_accented += "é";
    // A reserved name is matched without regard to case on the part before the first dot, so
    // "Lpt9.tar.gz" is refused. "com0", "lpt10", "con " with its space and ".con", whose first
    // part is empty, are accepted. The refused backslash appears doubled in the message. ".."
    // passes this rule; the folder command refuses it for another reason, as the last test here
    // shows.
    struct Case {
        std::string name;
        std::string error;
    } cases[] = {
        {"   ", "name is empty"},
        {" leading", ""},
        {long_ascii, ""},
        {long_ascii + "a", "name too long (256 chars, max 255)"},
        {long_accented, ""},
        {"a:b", "forbidden character: ':'"},
        {"a\\b", "forbidden character: '\\\\'"},
        {"a\tb", "control character not allowed: U+0009"},
        {"a\x7f", ""},
        {"CON", "reserved Windows name: CON"},
        {"con.txt", "reserved Windows name: con.txt"},
        {"Lpt9.tar.gz", "reserved Windows name: Lpt9.tar.gz"},
        {"com0", ""},
        {"lpt10", ""},
        {"con ", ""},
        {".con", ""},
        {"..", ""},
    };
    for (auto const& c : cases)
        EXPECT_EQ(name_error(c.name), c.error) << c.name;
}

// "ab" begins with the same letter as the renamed "a", so a plain prefix match on the path would
// wrongly turn "ab/z.txt" into "bb/z.txt".
TEST(FoldaneRename, FolderRenameMovesItsRowsAndLeavesTheSiblingAlone) {
    SessionFixture s;
    FolderTree tree;
    tree.file("a/x/y.txt");
    tree.file("ab/z.txt");
    // Each folder is scanned by itself so that all of them, with their files, have rows before the
    // rename.
    scan(s, tree.root());
    scan(s, tree.path("a"));
    scan(s, tree.path("a/x"));
    scan(s, tree.path("ab"));
    s.ok("cmd_foldane_set_folder_color", {{"folderCanonicalPath", tree.path("a")}, {"colorName", "red"}});

    auto entry = s.ok("cmd_foldane_rename", {{"canonicalPath", tree.path("a")}, {"newName", "b"}});
    EXPECT_EQ(entry["name"], "b");
    EXPECT_EQ(entry["canonical_path"], tree.path("b"));
    EXPECT_EQ(entry["kind"], "folder");
    EXPECT_TRUE(entry["size"].is_null());
    EXPECT_TRUE(std::filesystem::exists(tree.path("b/x/y.txt")));

    // The parent of the tree's root is in the list too, registered by the scan although it was
    // never scanned itself.
    EXPECT_EQ(indexed_paths(s, "foldane_folders"),
              (std::vector<std::string>{std::filesystem::path(tree.root()).parent_path().string(), tree.root(),
                                        tree.path("ab"), tree.path("b"), tree.path("b/x")}));
    EXPECT_EQ(indexed_paths(s, "foldane_files"),
              (std::vector<std::string>{tree.path("ab/z.txt"), tree.path("b/x/y.txt")}));
    // The colour was set under the old path; finding it under the new one shows that the rename
    // carried the folder's colour along.
    EXPECT_EQ(folder_color(s, tree.path("b")), "red");
}

TEST(FoldaneRename, FileRenameStoresNameAndExtension) {
    SessionFixture s;
    FolderTree tree;
    tree.file("R.TXT", "12345");
    scan(s, tree.root());

    auto entry = s.ok("cmd_foldane_rename", {{"canonicalPath", tree.path("R.TXT")}, {"newName", "notes.Md"}});
    // The extension is stored in lower case while the name keeps its spelling: "notes.Md" gives
    // "md". The size is the five bytes written above.
    EXPECT_EQ(entry["kind"], "file");
    EXPECT_EQ(entry["size"], 5);
    EXPECT_EQ(entry["ext"], "md");
    auto conn = s.conn();
    auto row = conn.query_one("SELECT name, ext FROM foldane_files WHERE tenant_id = :tenant AND canonical_path = :p",
                              {{":p", tree.path("notes.Md")}});
    ASSERT_TRUE(row) << row.error().display();
    EXPECT_EQ(*row->get<std::string>(0), "notes.Md");
    EXPECT_EQ(*row->get<std::string>(1), "md");

    s.ok("cmd_foldane_rename", {{"canonicalPath", tree.path("notes.Md")}, {"newName", "notes"}});
    auto bare = conn.query_one("SELECT ext FROM foldane_files WHERE tenant_id = :tenant AND canonical_path = :p",
                               {{":p", tree.path("notes")}});
    // A name without a dot has no extension: the column becomes NULL, neither an empty string nor
    // the old "md".
    EXPECT_EQ(*bare->get<std::optional<std::string>>(0), std::nullopt);
    // The present name is no conflict.
    EXPECT_EQ(s.ok("cmd_foldane_rename", {{"canonicalPath", tree.path("notes")}, {"newName", "notes"}})["name"],
              "notes");
}

// The rows of one tenant are found by path; another tenant's rows at the very same paths,
// and this tenant's rows beside the range (a name sharing the folder's prefix), stay.
TEST(FoldaneRename, RenameAndDeleteTouchOnlyTheTenantsRowsInTheRange) {
    SessionFixture s;
    ExplorerServices services(s);
    FolderTree tree;
    tree.file("a/x/y.txt");
    tree.file("a/xy.txt");
    tree.file("a/f.txt");
    tree.file("a.txt");
    tree.file("ab/z.txt");
    auto scan_all = [&] {
        for (auto folder : {"", "a", "a/x", "ab"})
            scan(s, tree.path(folder));
    };
    // A second tenant, whose rows are made by scanning the very same folders. Both sets therefore
    // hold identical paths and differ only by tenant.
    auto const other = uuid_v7_at(1);
    s.login_as(other);
    scan_all();
    // Taken before any change and compared at the end, after the folders on disk have been altered
    // by the first tenant.
    auto other_folders = indexed_paths(s, "foldane_folders");
    auto other_files = indexed_paths(s, "foldane_files");
    s.login_as(s.tenant_id());
    scan_all();

    // Every step names paths where the other tenant has rows too.
    for (auto path : {"a/x", "a.txt"})
        EXPECT_EQ(s.ok("cmd_foldane_delete_permanent", {{"canonicalPath", tree.path(path)}}), nullptr) << path;
    s.ok("cmd_foldane_rename", {{"canonicalPath", tree.path("a/f.txt")}, {"newName", "g.txt"}});
    s.ok("cmd_foldane_rename", {{"canonicalPath", tree.path("a")}, {"newName", "b"}});
    // Deleting "a/x" removes "a/x/y.txt" but not "a/xy.txt", which merely starts with the same
    // text. Then "a/f.txt" becomes "a/g.txt", and renaming "a" to "b" moves both remaining files,
    // while "ab/z.txt" stays where it was.
    EXPECT_EQ(indexed_paths(s, "foldane_files"),
              (std::vector<std::string>{tree.path("ab/z.txt"), tree.path("b/g.txt"), tree.path("b/xy.txt")}));

    s.login_as(other);
    EXPECT_EQ(indexed_paths(s, "foldane_folders"), other_folders);
    EXPECT_EQ(indexed_paths(s, "foldane_files"), other_files);
}

// Each case is refused with its own error kind, and the messages are compared in full because they
// are part of what the caller receives.
TEST(FoldaneRename, RefusalsChangeNothing) {
    SessionFixture s;
    FolderTree tree;
    tree.file("one.txt");
    tree.file("two.txt");
    std::filesystem::create_symlink(tree.path("one.txt"), tree.path("link"));
    auto rename_error = [&](std::string const& path, std::string const& name) {
        return s.error_text("cmd_foldane_rename", {{"canonicalPath", path}, {"newName", name}});
    };
    EXPECT_EQ(rename_error("", "x"), R"({"kind":"InvalidInput","message":"empty canonical_path"})");
    EXPECT_EQ(rename_error("/", "x"), R"({"kind":"InvalidInput","message":"cannot rename a disk root"})");
    // "/tmp" gets the same refusal as "/" itself.
    EXPECT_EQ(rename_error("/tmp", "x"), R"({"kind":"InvalidInput","message":"cannot rename a disk root"})");
    // The link points at an existing regular file, yet it is judged as a link: the target is not
    // renamed in its place.
    EXPECT_EQ(rename_error(tree.path("link"), "x"),
              json({{"kind", "PathNotAllowed"}, {"message", "unsupported item type: " + tree.path("link")}}).dump());
    EXPECT_EQ(rename_error(tree.path("one.txt"), "two.txt"),
              json({{"kind", "AlreadyExists"}, {"message", tree.path("two.txt")}}).dump());
    EXPECT_EQ(rename_error(tree.path("gone"), "x"),
              json({{"kind", "PathNotFound"}, {"message", tree.path("gone")}}).dump());
    EXPECT_EQ(rename_error(tree.path("one.txt"), "a|b"),
              R"({"kind":"NameInvalid","message":"forbidden character: '|'"})");
    EXPECT_TRUE(std::filesystem::exists(tree.path("one.txt")));
    // Logged out last, since the cases above need a session to get as far as their own error.
    s.logout();
    EXPECT_EQ(rename_error(tree.path("one.txt"), "x"), R"({"kind":"SessionRequired"})");
}

// A stale row under the new name breaks the index's uniqueness: the rename is taken back on
// disk so disk and index still agree, and the error says so.
TEST(FoldaneRename, IndexFailureUndoesTheRenameOnDisk) {
    SessionFixture s;
    FolderTree tree;
    tree.file("old.txt");
    tree.file("new.txt");
    scan(s, tree.root());
    // Removed from disk only, so its row remains. The new name looks free on disk, and the
    // conflict appears only when the index is updated.
    std::filesystem::remove(tree.path("new.txt"));

    auto error = s.error("cmd_foldane_rename", {{"canonicalPath", tree.path("old.txt")}, {"newName", "new.txt"}});
    EXPECT_EQ(error["kind"], "DatabaseError");
    EXPECT_TRUE(error["message"].get<std::string>().ends_with("(rename undone on disk)")) << error.dump();
    EXPECT_TRUE(std::filesystem::exists(tree.path("old.txt")));
    EXPECT_FALSE(std::filesystem::exists(tree.path("new.txt")));
    // The old path still has its row, so the failed update left the index as it was before the
    // call.
    EXPECT_TRUE(file_row(s, tree.path("old.txt")));
}

// No scan comes first: the command itself must add the row of the parent as well as that of the
// new folder.
TEST(FoldaneCreateFolder, TrimsTheNameAndRegistersParentAndFolder) {
    SessionFixture s;
    FolderTree tree;
    tree.folder("a");
    auto entry = s.ok("cmd_foldane_create_folder", {{"parentCanonicalPath", tree.path("a")}, {"name", "  new  "}});
    EXPECT_EQ(entry["name"], "new");
    EXPECT_EQ(entry["canonical_path"], tree.path("a/new"));
    EXPECT_EQ(entry["kind"], "folder");
    EXPECT_TRUE(entry["ext"].is_null());
    EXPECT_TRUE(std::filesystem::is_directory(tree.path("a/new")));

    auto conn = s.conn();
    // The left join keeps a folder that has no parent row, with NULL in the second column; an
    // inner join would drop "a" from the result.
    auto rows = conn.query("SELECT child.canonical_path, parent.canonical_path FROM foldane_folders child "
                           "LEFT JOIN foldane_folders parent ON parent.id = child.parent_id "
                           "WHERE child.tenant_id = :tenant ORDER BY child.canonical_path");
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ(*(*rows)[0].get<std::string>(0), tree.path("a"));
    // Registration stops at the given parent: "a" has no parent row of its own, and the tree's
    // root is not added.
    EXPECT_EQ(*(*rows)[0].get<std::optional<std::string>>(1), std::nullopt);
    EXPECT_EQ(*(*rows)[1].get<std::string>(0), tree.path("a/new"));
    EXPECT_EQ(*(*rows)[1].get<std::optional<std::string>>(1), tree.path("a"));
}

TEST(FoldaneCreateFolder, Refusals) {
    SessionFixture s;
    FolderTree tree;
    tree.file("plain.txt");
    auto create_error = [&](std::string const& parent, std::string const& name) {
        return s.error_text("cmd_foldane_create_folder", {{"parentCanonicalPath", parent}, {"name", name}});
    };
    EXPECT_EQ(create_error("", "x"), R"({"kind":"InvalidInput","message":"empty parent_canonical_path"})");
    // ".." is acceptable as a name, but joined to the parent it names a folder that is already
    // there, so the answer is AlreadyExists.
    EXPECT_EQ(create_error(tree.root(), ".."), json({{"kind", "AlreadyExists"}, {"message", tree.path("..")}}).dump());
    EXPECT_EQ(
        create_error(tree.path("plain.txt"), "x"),
        json({{"kind", "PathNotAllowed"}, {"message", "parent is not a directory: " + tree.path("plain.txt")}}).dump());
    EXPECT_EQ(create_error(tree.path("missing"), "x"),
              json({{"kind", "PathNotFound"}, {"message", tree.path("missing")}}).dump());
    // The name is trimmed before it is checked, so blanks alone count as empty.
    EXPECT_EQ(create_error(tree.root(), "  "), R"({"kind":"NameInvalid","message":"name is empty"})");
    // The parent is registered only on success: after all these refusals the index holds no
    // folder, not even the valid parent that was named.
    EXPECT_EQ(count_rows(s, "foldane_folders"), 0);
}
