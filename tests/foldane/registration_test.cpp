// Registering folders and looking ids up by exact path, through the dispatcher.
#include "foldane/foldane_factory.h"

#include <gtest/gtest.h>

using namespace varelix;
using namespace varelix::testing;
using nlohmann::json;

namespace {

// Registers the folder if it has no row yet, and returns its id either way. Tests that count rows
// have to allow for this write.
json resolve(SessionFixture& s, std::string const& path) {
    return s.ok("cmd_foldane_resolve_or_index_folder", {{"canonicalPath", path}});
}

} // namespace

TEST(FoldaneRegistration, SamePathTwiceGivesOneRowUnderTheRootDisk) {
    SessionFixture s;
    auto first = resolve(s, "/Users/me");
    auto second = resolve(s, "/Users/me");
    EXPECT_EQ(first, second);
    EXPECT_EQ(first.get<std::string>().size(), 32u);
    // The parent /Users gets no row, unlike in a scan, which registers the scanned folder's parent
    // as well. The path need not exist on disk either.
    EXPECT_EQ(count_rows(s, "foldane_folders"), 1);
    auto conn = s.conn();
    auto disk = conn.query_one("SELECT root_path, label, kind FROM foldane_disks WHERE tenant_id = :tenant");
    EXPECT_EQ(*disk->get<std::string>(0), "/");
    EXPECT_EQ(*disk->get<std::string>(1), "Racine (/)");
    EXPECT_EQ(*disk->get<std::string>(2), "internal");
    EXPECT_EQ(s.ok("cmd_foldane_resolve_folder_id", {{"canonicalPath", "/Users/me"}}), first);
}

// A folder has one row whichever way its path is written, but letter case names another
// folder on Linux.
TEST(FoldaneRegistration, OneFolderOneRowButLetterCaseIsAnotherFolder) {
    SessionFixture s;
    FolderTree tree;
    tree.folder("Docs");
    tree.folder("docs");
    std::filesystem::create_directory_symlink(tree.path("Docs"), tree.path("link"));
    auto id = resolve(s, tree.path("Docs"));
    // Three other spellings of the same folder: a trailing separator, a link, and a dot component.
    // Each is resolved to the real path before the lookup, so none adds a row.
    EXPECT_EQ(resolve(s, tree.path("Docs") + "/"), id);
    EXPECT_EQ(resolve(s, tree.path("link")), id);
    EXPECT_EQ(resolve(s, tree.root() + "/./Docs"), id);
    EXPECT_NE(resolve(s, tree.path("docs")), id);
    // A path that does not exist keeps its text, without its trailing separators.
    EXPECT_EQ(resolve(s, "/nowhere/x//"), resolve(s, "/nowhere/x"));
    // Docs, docs and /nowhere/x; the other calls found one of these rows.
    EXPECT_EQ(count_rows(s, "foldane_folders"), 3);
}

TEST(FoldaneRegistration, OtherRootsGetTheirOwnDisks) {
    SessionFixture s;
    resolve(s, "c:/data");
    resolve(s, "C:");
    resolve(s, "\\\\nas\\share\\docs");
    resolve(s, "docs/x");
    auto conn = s.conn();
    // The order is by byte: C (43), then the backslash (5C), then d (64). The expected list
    // follows it.
    auto rows = conn.query("SELECT root_path, label FROM foldane_disks WHERE tenant_id = :tenant ORDER BY root_path");
    std::vector<std::pair<std::string, std::string>> disks;
    for (auto const& row : *rows)
        disks.emplace_back(*row.get<std::string>(0), *row.get<std::string>(1));
    EXPECT_EQ(disks, (std::vector<std::pair<std::string, std::string>>{
                         {"C:", "Disque (C:)"}, {"C:\\", "Disque (C:)"}, {"\\\\nas\\share\\", "share"}, {"docs/x", "x"}}));
}

TEST(FoldaneRegistration, EmptyPathsAndClosedSessions) {
    SessionFixture s;
    for (auto command : {"cmd_foldane_resolve_or_index_folder", "cmd_foldane_resolve_folder_id",
                         "cmd_foldane_resolve_file_id"})
        EXPECT_EQ(s.error_text(command, {{"canonicalPath", ""}}),
                  R"({"kind":"InvalidInput","message":"empty canonical_path"})")
            << command;
    // The empty path is refused before anything is registered, so not even a disk is left behind.
    EXPECT_EQ(count_rows(s, "foldane_disks"), 0);
    s.logout();
    // The same empty path now gives SessionRequired, so the session is checked before the
    // argument.
    EXPECT_EQ(s.error_text("cmd_foldane_resolve_or_index_folder", {{"canonicalPath", ""}}),
              R"({"kind":"SessionRequired"})");
}

TEST(FoldaneRegistration, LookupsAreExactAndWriteNothing) {
    SessionFixture s;
    FolderTree tree;
    auto file = tree.file("Report.pdf");
    scan(s, tree.root());
    auto file_id = s.ok("cmd_foldane_resolve_file_id", {{"canonicalPath", file}});
    ASSERT_TRUE(file_id.is_string());
    EXPECT_EQ(file_id, file_row(s, file)->id);
    auto folders_before = count_rows(s, "foldane_folders");
    // The lookup compares the text as it is given. The scanned root with a slash added is not
    // found, although cmd_foldane_resolve_or_index_folder would trim it and find the row.
    for (auto const& miss : {file + "/", tree.path("report.pdf"), tree.root() + "/", std::string("/never/indexed")})
        EXPECT_TRUE(s.ok("cmd_foldane_resolve_folder_id", {{"canonicalPath", miss}}).is_null()) << miss;
    EXPECT_TRUE(s.ok("cmd_foldane_resolve_file_id", {{"canonicalPath", tree.path("report.pdf")}}).is_null());
    // Files and folders are looked up separately: a folder's path has no file id, and a file's
    // path has no folder id.
    EXPECT_TRUE(s.ok("cmd_foldane_resolve_file_id", {{"canonicalPath", tree.root()}}).is_null());
    EXPECT_TRUE(s.ok("cmd_foldane_resolve_folder_id", {{"canonicalPath", file}}).is_null());
    EXPECT_EQ(count_rows(s, "foldane_folders"), folders_before);
    // An orphan has no id.
    std::filesystem::remove(file);
    // The row stays in the table as an orphan after this scan, so the null below comes from its
    // state and not from a missing row.
    scan(s, tree.root());
    EXPECT_TRUE(s.ok("cmd_foldane_resolve_file_id", {{"canonicalPath", file}}).is_null());
}
