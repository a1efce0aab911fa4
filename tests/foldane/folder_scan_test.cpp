// Folder scans on real temporary trees: what is listed, what is indexed, orphans, and the
// refusals.
#include "foldane/foldane_factory.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <map>

using namespace varelix;
using namespace varelix::testing;
using nlohmann::json;
using nlohmann::ordered_json;

namespace {

namespace fs = std::filesystem;

// The two names look alike on screen but differ in bytes: U+00E9 is C3 A9 in UTF-8, while e
// followed by U+0301 is 65 CC 81. Linux keeps both files side by side, so a scan that normalized
// names would merge two files into one row.
std::string const CAFE_NFC = "caf\u00e9.txt";
std::string const CAFE_NFD = "cafe\u0301.txt";

// An absent name gives JSON null, and indexing that null with a key gives null again. An is_null
// check on a field therefore means something only once the listing is known to contain the name.
ordered_json item_named(ordered_json const& result, std::string const& name) {
    for (auto const& item : result["items"])
        if (item["name"] == name)
            return item;
    return nullptr;
}

// Counts every later UPDATE of a file row, whichever connection runs it.
void count_file_updates(SessionFixture& s) {
    auto conn = s.conn();
    // The table and trigger are ordinary ones: a TEMP trigger would exist for this connection
    // alone and miss updates made by a scan on another. ASSERT returns from this helper only, so
    // the calling test goes on after a failure here.
    ASSERT_TRUE(conn.connection().execute_batch(
        "CREATE TABLE test_file_updates (n INTEGER);"
        "CREATE TRIGGER test_count_updates AFTER UPDATE ON foldane_files BEGIN "
        "INSERT INTO test_file_updates VALUES (1); END;"));
}

// The count is a running total since count_file_updates installed the trigger, not since the last
// call. That helper must have run on the same fixture first, because it creates the table read
// here.
int64_t file_updates(SessionFixture& s) {
    auto conn = s.conn();
    return *conn.connection().query_one("SELECT count(*) FROM test_file_updates")->get<int64_t>(0);
}

// The full-text index agrees with its content table row for row, and no scan left its
// marker behind (which would keep every later insert out of the index).
void expect_full_text_in_step(SessionFixture& s) {
    auto conn = s.conn();
    // This INSERT is an FTS5 command and adds no row. The 1 given as rank makes the check compare
    // the index with its content table too, not just its own internal structure; a mismatch comes
    // back as a failed statement, hence the test of checked.
    auto checked = conn.connection().execute(
        "INSERT INTO foldane_files_fts (foldane_files_fts, rank) VALUES ('integrity-check', 1)");
    EXPECT_TRUE(checked) << checked.error().message;
    EXPECT_EQ(*conn.connection().query_one("SELECT count(*) FROM foldane_files_fts_deferred")->get<int64_t>(0), 0);
}

// The text is read as an FTS5 query, so characters of the query syntax would need quoting; the
// tests pass single words. The count has no tenant filter and covers the whole index.
int64_t full_text_hits(SessionFixture& s, std::string const& match) {
    auto conn = s.conn();
    return *conn.connection()
                .query_one("SELECT count(*) FROM foldane_files_fts WHERE foldane_files_fts MATCH :m", {{":m", match}})
                ->get<int64_t>(0);
}

} // namespace

TEST(FoldaneScan, ListsFoldersAndFilesButIndexesOnlyKeptFiles) {
    SessionFixture s;
    FolderTree tree;
    // Of these nine names four are to be indexed and five only listed. They cover a space, LIKE
    // wildcards, an upper-case extension, an empty extension, dot files, an excluded extension in
    // capitals, and a plain file named like an excluded directory.
    for (auto name : {"rapport annuel.pdf", "50%_off@home.md", "archive.TAR.GZ", "notes.", ".DS_Store", ".bashrc",
                      "report.LOG", "app.dll", "build"})
        tree.file(name);
    tree.file(CAFE_NFC);
    tree.file(CAFE_NFD);
    tree.file("sub/inner.txt");
    // Four links that resolve in different ways: to a file, to itself (which fails with a loop
    // error), to nothing, and to a folder. None may be listed, and the two that cannot be resolved
    // must not make the scan fail.
    fs::create_symlink(tree.path("rapport annuel.pdf"), tree.path("link.pdf"));
    fs::create_symlink(tree.path("loop"), tree.path("loop"));
    fs::create_symlink(tree.path("missing"), tree.path("broken"));
    fs::create_directory_symlink(tree.path("sub"), tree.path("dirlink"));

    auto result = scan(s, tree.root());
    EXPECT_EQ(result["canonical_path"], tree.root());
    EXPECT_EQ(result["parent"], fs::path(tree.root()).parent_path().string());
    std::vector<std::string> want{".DS_Store", ".bashrc", "50%_off@home.md", "app.dll", "archive.TAR.GZ", "build",
                                  CAFE_NFD,    CAFE_NFC,  "notes.",          "rapport annuel.pdf", "report.LOG", "sub"};
    // Sorting is by byte, which puts the decomposed café first, since its e (65) comes before C3.
    // This comparison is about which names are listed; the order of the listing is checked in the
    // large-folder test.
    std::sort(want.begin(), want.end());
    EXPECT_EQ(item_names(result), want);

    // Comparing dumped text also fixes the order of the keys and tells an explicit null from a
    // missing key. The folder's mtime cannot be known in advance, so it is copied from the result
    // and not really tested.
    EXPECT_EQ(item_named(result, "sub").dump(),
              ordered_json({{"name", "sub"},
                            {"canonical_path", tree.path("sub")},
                            {"kind", "folder"},
                            {"size", nullptr},
                            {"mtime", item_named(result, "sub")["mtime"]},
                            {"ext", nullptr}})
                  .dump());
    // The extension is what follows the last dot, in lower case: archive.TAR.GZ gives gz. A name
    // whose only dot comes first has none (null), while a name ending in a dot has an empty one,
    // which is a different value.
    EXPECT_EQ(item_named(result, "archive.TAR.GZ")["ext"], "gz");
    EXPECT_EQ(item_named(result, "archive.TAR.GZ")["size"], 1);
    EXPECT_TRUE(item_named(result, ".bashrc")["ext"].is_null());
    EXPECT_EQ(item_named(result, "notes.")["ext"], "");

    for (auto name : {"rapport annuel.pdf", "50%_off@home.md", "archive.TAR.GZ", "notes."})
        EXPECT_TRUE(file_row(s, tree.path(name))) << name;
    EXPECT_TRUE(file_row(s, tree.path(CAFE_NFC)));
    EXPECT_TRUE(file_row(s, tree.path(CAFE_NFD)));
    // sub/inner.txt is in this list because a scan covers the direct entries of one folder only;
    // its files get rows when that sub-folder is scanned itself.
    for (auto name : {".DS_Store", ".bashrc", "report.LOG", "app.dll", "build", "sub/inner.txt", "link.pdf"})
        EXPECT_FALSE(file_row(s, tree.path(name))) << name;
    // Four ordinary names and the two café spellings. The total also rules out rows stored under a
    // path that the checks above did not ask for.
    EXPECT_EQ(count_rows(s, "foldane_files"), 6);
}

// Large folders take their statuses on several threads: every entry must still come back
// in the system's own order with its own kind and size, links still left out.
TEST(FoldaneScan, ALargeFolderKeepsTheListingOrderAndEachEntrysOwnStatus) {
    SessionFixture s;
    FolderTree tree;
    // Maps each name to its path on disk. Further down, being in this map is what tells an
    // expected file from an expected folder.
    std::map<std::string, std::string> files;
    // More files than one statement writes.
    for (int i = 0; i < 4200; ++i) {
        auto name = "pièce " + std::to_string(i) + ".txt";
        // Sizes run from 0 to 10 bytes and start again, so a status attached to the wrong entry
        // tends to show as a wrong size: file 12 has 1 byte, file 21 has 10. Empty files are
        // covered as well.
        files[name] = tree.file(name, std::string(static_cast<size_t>(i % 11), 'x'));
    }
    for (int i = 0; i < 60; ++i) {
        tree.folder("dossier " + std::to_string(i));
        fs::create_symlink(tree.path("pièce 1.txt"), tree.path("lien " + std::to_string(i)));
    }

    // The same directory is read here just before the scan. Nothing may be created or removed
    // between the two reads, or the orders could differ for reasons that have nothing to do with
    // the scan.
    std::vector<std::string> system_order;
    for (auto const& entry : fs::directory_iterator(tree.root()))
        if (!entry.is_symlink())
            system_order.push_back(entry.path().filename().string());

    auto result = scan(s, tree.root());
    std::vector<std::string> listed;
    for (auto const& item : result["items"]) {
        auto name = item["name"].get<std::string>();
        listed.push_back(name);
        EXPECT_EQ(item["canonical_path"], tree.path(name));
        if (files.contains(name)) {
            EXPECT_EQ(item["kind"], "file") << name;
            EXPECT_EQ(item["size"], static_cast<int64_t>(fs::file_size(files[name]))) << name;
        } else {
            EXPECT_EQ(item["kind"], "folder") << name;
            EXPECT_TRUE(item["size"].is_null()) << name;
        }
    }
    // Being an exact comparison, this also catches a dropped entry, a duplicate, and any of the
    // sixty links slipping into the listing.
    EXPECT_EQ(listed, system_order);
    EXPECT_EQ(count_rows(s, "foldane_files"), 4200);
    EXPECT_EQ(full_text_hits(s, "pièce"), 4200);
    expect_full_text_in_step(s);
}

TEST(FoldaneScan, RegistersTheFolderUnderItsParentAndFollowsAGivenLink) {
    SessionFixture s;
    FolderTree tree;
    tree.file("real/a.txt");
    fs::create_directory_symlink(tree.path("real"), tree.path("alias"));
    // The link is the scanned folder itself here, so it is followed and the reply names its
    // target. Links met as entries inside a folder are left out instead.
    auto result = scan(s, tree.path("alias"));
    EXPECT_EQ(result["canonical_path"], tree.path("real"));
    auto conn = s.conn();
    // The join gives a row only if parent_id points at a stored folder, so finding one proves that
    // the parent was registered too, although only the child was scanned. The call passes :path
    // alone; :tenant is filled in by conn.
    auto linked = conn.query_one(
        "SELECT p.canonical_path FROM foldane_folders f JOIN foldane_folders p ON p.id = f.parent_id "
        "WHERE f.tenant_id = :tenant AND f.canonical_path = :path",
        {{":path", tree.path("real")}});
    ASSERT_TRUE(linked) << linked.error().message;
    EXPECT_EQ(*linked->get<std::string>(0), tree.root());
}

TEST(FoldaneScan, ScanningTheRootLinksNoParent) {
    SessionFixture s;
    // This lists the real root of the machine running the test, so nothing is asserted about the
    // entries.
    auto result = scan(s, "/");
    EXPECT_TRUE(result["parent"].is_null());
    EXPECT_EQ(result["canonical_path"], "/");
    auto conn = s.conn();
    // Selecting the IS NULL test instead of the column keeps two cases apart: no row for the root
    // fails the ASSERT, a row with a parent fails the EXPECT.
    auto root = conn.query_one(
        "SELECT parent_id IS NULL FROM foldane_folders WHERE tenant_id = :tenant AND canonical_path = '/'");
    ASSERT_TRUE(root);
    EXPECT_TRUE(*root->get<bool>(0));
}

TEST(FoldaneScan, FolderInsideAnExcludedDirectoryIsListedButNothingIsWritten) {
    SessionFixture s;
    FolderTree tree;
    // Two ways to be inside an excluded directory: here it is an ancestor of the scanned folder,
    // and in different letter case; with node_modules it is the scanned folder itself.
    tree.file("Build/out/a.pdf");
    tree.file("node_modules/b.pdf");
    EXPECT_EQ(item_names(scan(s, tree.path("Build/out"))), (std::vector<std::string>{"a.pdf"}));
    EXPECT_EQ(item_names(scan(s, tree.path("node_modules"))), (std::vector<std::string>{"b.pdf"}));
    EXPECT_EQ(count_rows(s, "foldane_files"), 0);
    EXPECT_EQ(count_rows(s, "foldane_folders"), 0);
    // The refusal to write covers registration too: without it, the folder and its disk would be
    // stored even though no file was.
    EXPECT_EQ(count_rows(s, "foldane_disks"), 0);
}

TEST(FoldaneScan, FilesNamedLikeAnExcludedDirectoryInAnyCaseAreListedButNotIndexed) {
    SessionFixture s;
    FolderTree tree;
    // DIST and Node_Modules are excluded whatever their case. distant only begins like dist, and
    // the accented names match no exclusion, so three of the five files are indexed.
    for (auto const* name : {"docs/DIST", "docs/Node_Modules", "docs/distant", "docs/été", "docs/ÉTÉ.pdf"})
        tree.file(name);
    EXPECT_EQ(item_names(scan(s, tree.path("docs"))).size(), 5u);
    EXPECT_EQ(count_rows(s, "foldane_files"), 3);
}

TEST(FoldaneScan, VanishedFilesBecomeOrphansAndComeBackWithTheirId) {
    SessionFixture s;
    FolderTree tree;
    auto gone = tree.file("gone.txt");
    tree.file("kept.txt");
    auto deep = tree.file("sub/deep.txt");
    // The sub-folder is scanned first so that deep.txt has a row. Without it, the later check that
    // this row stays active would have nothing to look at.
    scan(s, tree.path("sub"));
    scan(s, tree.root());
    auto first_id = file_row(s, gone)->id;

    fs::remove(gone);
    fs::remove_all(tree.path("sub"));
    scan(s, tree.root());
    auto orphan = file_row(s, gone);
    EXPECT_EQ(orphan->state, "orphan");
    EXPECT_TRUE(orphan->orphan_since.has_value());
    EXPECT_EQ(file_row(s, tree.path("kept.txt"))->state, "active");
    // Only a scan of the sub-folder itself could flag its files.
    EXPECT_EQ(file_row(s, deep)->state, "active");

    // The file is created anew at the same path. The scan finds the orphan row by that path and
    // revives it, clearing orphan_since, instead of adding a row with another id.
    tree.file("gone.txt");
    scan(s, tree.root());
    auto back = file_row(s, gone);
    EXPECT_EQ(back->state, "active");
    EXPECT_FALSE(back->orphan_since.has_value());
    EXPECT_EQ(back->id, first_id);
}

// Regression: folders differing only in letter case are two folders; a scan of one must
// never turn the other's files into orphans.
TEST(FoldaneScan, FolderDifferingOnlyInCaseIsNeverTouched) {
    SessionFixture s;
    FolderTree tree;
    auto upper = tree.file("Docs/a.txt");
    auto lower = tree.file("docs/a.txt");
    auto sibling = tree.file("docs2/a.txt");
    scan(s, tree.path("Docs"));
    scan(s, tree.path("docs2"));
    // The lower-case file goes before its folder is ever scanned, so it has no row, and docs is
    // scanned empty. Matching without regard to case would then orphan the file in Docs, and
    // matching on a bare prefix the one in docs2.
    fs::remove(lower);
    scan(s, tree.path("docs"));
    EXPECT_EQ(file_row(s, upper)->state, "active");
    EXPECT_EQ(file_row(s, sibling)->state, "active");
    EXPECT_FALSE(file_row(s, lower));
}

TEST(FoldaneScan, UnchangedRescanRewritesNoRow) {
    SessionFixture s;
    FolderTree tree;
    for (int i = 0; i < 5; ++i)
        tree.file("f" + std::to_string(i) + ".txt");
    scan(s, tree.root());
    // Installed after the first scan, so that only what the rescans do is counted.
    count_file_updates(s);
    scan(s, tree.root());
    EXPECT_EQ(file_updates(s), 0);
    // The size goes from 1 byte to 14, so the change shows even if both writes fall within the
    // same clock tick. One update for five files means the other four rows were left alone.
    tree.file("f1.txt", "longer content");
    scan(s, tree.root());
    EXPECT_EQ(file_updates(s), 1);
}

TEST(FoldaneScan, TimesBeforeTheEpochAreZero) {
    SessionFixture s;
    FolderTree tree;
    auto old = tree.file("old.txt");
    // The first entry is the access time, the second the modification time. 100 seconds before the
    // epoch would be -100, and the listing must show 0 instead.
    timespec times[2] = {{-100, 0}, {-100, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, old.c_str(), times, 0), 0);
    EXPECT_EQ(item_named(scan(s, tree.root()), "old.txt")["mtime"], 0);
}

TEST(FoldaneScan, Refusals) {
    SessionFixture s;
    FolderTree tree;
    auto file = tree.file("plain.txt");
    EXPECT_EQ(s.error_text("cmd_foldane_scan_folder", {{"path", file}}),
              json({{"kind", "PathNotAllowed"}, {"message", "not a directory: " + file}}).dump());
    // What follows the prefix is the system's own error text, so only the part written by the
    // program is compared.
    auto missing = s.error("cmd_foldane_scan_folder", {{"path", tree.path("missing")}});
    EXPECT_EQ(missing["kind"], "PathNotAllowed");
    EXPECT_TRUE(missing["message"].get<std::string>().starts_with("canonicalize " + tree.path("missing") + ": "));
    s.logout();
    // After logout an empty path is still reported as such, while a usable path gives
    // SessionRequired: this command checks for an empty path before it looks at the session.
    EXPECT_EQ(s.error_text("cmd_foldane_scan_folder", {{"path", ""}}),
              R"({"kind":"InvalidInput","message":"empty path"})");
    EXPECT_EQ(s.error_text("cmd_foldane_scan_folder", {{"path", tree.root()}}), R"({"kind":"SessionRequired"})");
}

TEST(FoldaneScan, ExclusionSettingDecidesWhatIsSkipped) {
    SessionFixture s;
    FolderTree tree;
    tree.file("app.log");
    tree.file(".hidden");
    {
        auto conn = s.conn();
        // With the setting's row gone no pattern applies, so app.log is indexed. The dot file is
        // still skipped, which shows that hidden names are excluded by a rule of their own.
        ASSERT_TRUE(conn.execute("DELETE FROM foldane_settings WHERE tenant_id = :tenant AND key = "
                                 "'flat_view_excluded_patterns'"));
    }
    scan(s, tree.root());
    EXPECT_TRUE(file_row(s, tree.path("app.log")));
    EXPECT_FALSE(file_row(s, tree.path(".hidden")));
    {
        auto conn = s.conn();
        // An object is valid JSON but not the shape the setting must have. The scan has to fail on
        // it rather than carry on as if nothing were excluded.
        ASSERT_TRUE(conn.execute("INSERT INTO foldane_settings (tenant_id, key, value_json, updated_at) "
                                 "VALUES (:tenant, 'flat_view_excluded_patterns', '{}', 0)"));
    }
    auto refused = s.error("cmd_foldane_scan_folder", {{"path", tree.root()}});
    EXPECT_EQ(refused["kind"], "DatabaseError");
    EXPECT_TRUE(refused["message"].get<std::string>().starts_with("settings json: ")) << refused.dump();
}

// The files a scan adds get their full-text rows in one statement after the inserts; a
// rescan mixes new, changed, unchanged and vanished files across several statements.
TEST(FoldaneScan, FullTextRowsFollowEveryKindOfScanWrite) {
    SessionFixture s;
    FolderTree tree;
    for (int i = 0; i < 600; ++i)
        tree.file("piece " + std::to_string(i) + ".txt");
    scan(s, tree.root());
    EXPECT_EQ(full_text_hits(s, "piece"), 600);
    expect_full_text_in_step(s);

    // The second scan meets one changed file, one vanished, 598 unchanged and 520 new, so inserts,
    // updates and orphan marking all happen in the same run.
    tree.file("piece 3.txt", "changed");
    std::filesystem::remove(tree.path("piece 4.txt"));
    for (int i = 0; i < 520; ++i)
        tree.file("annexe " + std::to_string(i) + ".txt");
    scan(s, tree.root());
    EXPECT_EQ(full_text_hits(s, "annexe"), 520);
    EXPECT_EQ(full_text_hits(s, "piece"), 600); // the orphan keeps its row until deleted
    expect_full_text_in_step(s);

    // Files written by anything but a scan still get their rows from the trigger.
    auto conn = s.conn();
    // disk_id is borrowed from a row the scans left behind. On an empty table the SELECT would
    // give nothing and the statement would succeed without inserting, so this step depends on the
    // ones above.
    ASSERT_TRUE(conn.execute(
        "INSERT INTO foldane_files (id, tenant_id, disk_id, canonical_path, name, ext, size, mtime, created_at) "
        "SELECT randomblob(16), :tenant, disk_id, '/ailleurs/devis.pdf', 'devis.pdf', 'pdf', 1, 1, 1 "
        "FROM foldane_files LIMIT 1"));
    EXPECT_EQ(full_text_hits(s, "devis"), 1);
    expect_full_text_in_step(s);
}

// Two names that are not valid UTF-8 can become the same text, so one path: the second
// updates the row the first added, which the full-text index then holds once.
TEST(FoldaneScan, TwoNamesOfOnePathMakeOneRowIndexedOnce) {
    SessionFixture s;
    FolderTree tree;
    // The bytes FF and FE occur in no valid UTF-8, yet Linux accepts them in file names, so these
    // are two files on disk. Their sizes differ, so the second one met is a real change to the row
    // and not a repeat.
    tree.file(std::string("double\xff.txt"));
    tree.file(std::string("double\xfe.txt"), "longer");
    // In the first pass the insert and the update of the row happen within one scan; in the second
    // both names meet a row that is already there.
    for (int pass = 0; pass < 2; ++pass) { // added, then rescanned
        scan(s, tree.root());
        EXPECT_EQ(count_rows(s, "foldane_files"), 1);
        EXPECT_EQ(full_text_hits(s, "double"), 1);
        expect_full_text_in_step(s);
    }
}

TEST(FoldaneScan, AFailedScanLeavesTheFullTextIndexAsItWas) {
    SessionFixture s;
    FolderTree tree;
    // This row is committed before the failure, so the checks can tell undoing the failed scan
    // from emptying the table.
    tree.file("avant.txt");
    scan(s, tree.root());
    for (int i = 0; i < 700; ++i)
        tree.file("lot " + std::to_string(i) + ".txt");
    {
        auto conn = s.conn();
        // The new rows are written with the connection's triggers off, so the failure comes
        // once they and their full-text rows are all written: at the marker's release.
        ASSERT_TRUE(conn.connection().execute_batch(
            "CREATE TRIGGER test_refuse BEFORE DELETE ON foldane_files_fts_deferred "
            "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    }
    EXPECT_EQ(s.error("cmd_foldane_scan_folder", {{"path", tree.root()}})["kind"], "DatabaseError");
    // Only the row from the first scan is left: the 700 new rows and their index entries were
    // undone along with the marker.
    EXPECT_EQ(count_rows(s, "foldane_files"), 1);
    EXPECT_EQ(full_text_hits(s, "lot"), 0);
    expect_full_text_in_step(s);

    {
        auto conn = s.conn();
        // The trigger is stored in the database and would make later scans fail too. Once it is
        // dropped, the same scan succeeds, which shows that the failed one left nothing in the
        // way.
        ASSERT_TRUE(conn.connection().execute_batch("DROP TRIGGER test_refuse;"));
    }
    scan(s, tree.root());
    EXPECT_EQ(full_text_hits(s, "lot"), 700);
    expect_full_text_in_step(s);
}
