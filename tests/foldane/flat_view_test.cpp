// The flat view of a disk and its column choice.
#include "core/time.h"
#include "foldane/flat_view.h"
#include "foldane/foldane_factory.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace varelix;
using namespace varelix::testing;
using nlohmann::json;
using nlohmann::ordered_json;

namespace {

using Names = std::vector<std::string>;

// Builds real files with chosen times, indexes them with scans and checks what the flat view
// command answers from the index. The sorting tests call sort_flat_view directly and need neither
// session nor disk. In the command tests the order of steps matters: times are set before the scan
// that records them, and a folder is scanned before its files are expected in a list. The last
// test covers the stored column choice, which is kept per tenant.
void set_mtime(std::string const& path, int64_t unix_ms) {
    // Splits milliseconds into seconds and nanoseconds, for access and modification time alike:
    // 1234 becomes 1 s and 234,000,000 ns. A negative time with a fractional second would give
    // negative nanoseconds, which utimensat refuses.
    timespec times[2] = {{unix_ms / 1000, (unix_ms % 1000) * 1'000'000}, {unix_ms / 1000, (unix_ms % 1000) * 1'000'000}};
    // A failed ASSERT here returns from this helper only; the calling test goes on with the file's
    // old time.
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

ordered_json flat(SessionFixture& s, std::string const& category, std::string const& sort_by = "name",
                  std::string const& sort_dir = "asc", std::string const& root = "/") {
    return s.ok("cmd_foldane_flat_view",
                {{"rootPath", root}, {"category", category}, {"sortBy", sort_by}, {"sortDir", sort_dir}});
}

Names names(ordered_json const& files) {
    Names out;
    for (auto const& file : files)
        out.push_back(file["name"]);
    return out;
}

foldane::FlatViewFile file_named(std::string name, std::optional<std::string> ext = std::nullopt) {
    foldane::FlatViewFile file;
    // Classify before the moves below: both name and ext are given away afterwards, and a
    // moved-from name no longer holds a known text.
    file.category = foldane::classify_file(name, ext);
    file.name = std::move(name);
    file.ext = std::move(ext);
    return file;
}

// Takes the list by value because the sort works in place; a test can therefore sort the same
// input in both directions.
Names sorted_names(std::vector<foldane::FlatViewFile> files, foldane::FlatViewSortBy by, foldane::FlatViewSortDir dir) {
    foldane::sort_flat_view(files, by, dir);
    Names out;
    for (auto const& file : files)
        out.push_back(file.name);
    return out;
}

} // namespace

TEST(FoldaneFlatViewSort, StableCodePointOrderOfLowerCaseAndCategoryNames) {
    using enum foldane::FlatViewSortBy;
    using enum foldane::FlatViewSortDir;
    // "A.txt" and "a.txt" are equal once lowered, so they keep their input order. Descending must
    // keep it too, which reversing the ascending result would not do.
    std::vector files{file_named("b.txt", "txt"), file_named("A.txt", "txt"), file_named("a.txt", "txt")};
    EXPECT_EQ(sorted_names(files, Name, Asc), (Names{"A.txt", "a.txt", "b.txt"}));
    EXPECT_EQ(sorted_names(files, Name, Desc), (Names{"b.txt", "A.txt", "a.txt"}));
    // Plain code point order, not a language's: é is U+00E9 (233) and z is 122, so "zebra" comes
    // first.
    EXPECT_EQ(sorted_names({file_named("\u00e9cole.txt", "txt"), file_named("zebra.txt", "txt")}, Name, Asc),
              (Names{"zebra.txt", "\u00e9cole.txt"}));
    std::vector mixed{file_named("v.mp4", "mp4"), file_named("z.bin", "bin"), file_named("p.png", "png"),
                      file_named("d.pdf", "pdf"), file_named("c.rs", "rs"),   file_named("s.mp3", "mp3"),
                      file_named("B.zip", "zip"), file_named("a.zip", "zip")};
    // Type sorts by category name: archives, audio, code, documents, images, others, videos.
    // Within archives the lowered file name decides, since "B.zip" was put in before "a.zip" but
    // comes out after it.
    EXPECT_EQ(sorted_names(mixed, Type, Asc),
              (Names{"a.zip", "B.zip", "s.mp3", "c.rs", "d.pdf", "p.png", "z.bin", "v.mp4"}));
}

TEST(FoldaneFlatView, RecentListAndCategoryFilterOverTheWholeDisk) {
    SessionFixture s;
    FolderTree tree;
    auto const now = now_ms();
    auto const day = int64_t{86'400'000};
    // File i is i + 1 hours old, from 1 hour for recent0 to 25 hours for recent24. The twentieth
    // newest is therefore recent19, at 20 hours.
    for (int i = 0; i < 25; ++i)
        set_mtime(tree.file("recent" + std::to_string(i) + ".txt"), now - (i + 1) * 3'600'000);
    set_mtime(tree.file("old.png"), now - 31 * day);
    set_mtime(tree.file("sub/deep/yesterday.pdf"), now - day);
    set_mtime(tree.file("README"), now - 40 * day);
    set_mtime(tree.file("gone.bin"), now - 40 * day);
    scan(s, tree.root());
    scan(s, tree.path("sub/deep"));
    // The file must be indexed by the first scan and removed before the second, which then finds
    // it missing. Removed any earlier, it would leave no row for the view to leave out.
    std::filesystem::remove(tree.path("gone.bin"));
    scan(s, tree.root());

    auto all = flat(s, "all", "modified", "desc");
    auto recent = names(all["recently_modified"]);
    ASSERT_EQ(recent.size(), 20u);
    EXPECT_EQ(recent.front(), "recent0.txt");
    EXPECT_EQ(recent.back(), "recent19.txt"); // yesterday.pdf (24 h) is older than recent0…recent22
    EXPECT_EQ(all["filtered_files"].size(), 28u); // 25 + old.png + yesterday.pdf + README; no orphan
    EXPECT_EQ(all["filtered_files"].back()["name"], "README");

    EXPECT_EQ(names(flat(s, "images")["filtered_files"]), (Names{"old.png"}));
    // gone.bin was the one file of this category, so an orphaned row would show up here.
    EXPECT_EQ(names(flat(s, "others")["filtered_files"]), Names{});
    auto documents = flat(s, "documents", "path");
    // The 25 text files, yesterday.pdf and README; only old.png is left out.
    EXPECT_EQ(documents["filtered_files"].size(), 27u);
    auto pdf = flat(s, "images", "name", "asc");
    EXPECT_EQ(pdf["recently_modified"].size(), 20u); // unfiltered
    // Every file holds one byte, so sorting by size leaves them all tied; only the presence of the
    // nested file is checked, not its position.
    auto deep = names(flat(s, "documents", "size", "desc")["filtered_files"]);
    EXPECT_NE(std::find(deep.begin(), deep.end(), "yesterday.pdf"), deep.end());

    // Sorted by path, README leads whether or not case is folded: "rea" sorts before "rec", and
    // "sub" comes later.
    auto readme = documents["filtered_files"][0];
    std::vector<std::string> keys;
    for (auto const& [key, value] : readme.items())
        keys.push_back(key);
    // ordered_json iterates in the order of the reply, so this pins the sequence of the fields as
    // well as their names.
    EXPECT_EQ(keys, (Names{"id", "name", "canonical_path", "parent_path", "size", "ext", "mtime", "category", "state"}));
    EXPECT_EQ(readme["name"], "README");
    EXPECT_TRUE(readme["ext"].is_null());
    EXPECT_EQ(readme["parent_path"], tree.root());
    EXPECT_EQ(readme["state"], "active");
}

TEST(FoldaneFlatView, RecentFilesOfEqualTimeKeepTheOrderTheyWereFirstIndexedIn) {
    SessionFixture s;
    FolderTree tree;
    auto const hour_ago = now_ms() - 3'600'000;
    set_mtime(tree.file("b/z.txt"), hour_ago);
    set_mtime(tree.file("a/a.txt"), hour_ago);
    set_mtime(tree.file("a/newer.txt"), hour_ago + 1);
    scan(s, tree.path("b"));
    scan(s, tree.path("a")); // its path sorts first, its rows come second
    // The view is asked for by name, ascending, yet the recent list goes by time: the file 1 ms
    // newer leads. The tied pair follows scan order, where sorting by name or path would put a.txt
    // first.
    EXPECT_EQ(names(flat(s, "all")["recently_modified"]), (Names{"newer.txt", "z.txt", "a.txt"}));
}

TEST(FoldaneFlatView, RefusalsAndAnEmptyDisk) {
    SessionFixture s;
    // Registering a folder is enough to make its disk known under "/", so the view answers two
    // empty lists and not an error. The root is compared as written: "//" is no indexed disk.
    s.ok("cmd_foldane_resolve_or_index_folder", {{"canonicalPath", "/Volumes/Data"}});
    EXPECT_EQ(flat(s, "all").dump(), R"({"recently_modified":[],"filtered_files":[]})");
    EXPECT_EQ(s.error_text("cmd_foldane_flat_view",
                           {{"rootPath", "//"}, {"category", "all"}, {"sortBy", "name"}, {"sortDir", "asc"}}),
              R"({"kind":"PathNotAllowed","message":"disk not indexed: //"})");
    // Category and direction are matched with their exact letter case. These refusals arrive as a
    // plain string, unlike the objects with a kind above.
    for (auto [category, dir] : {std::pair{"Images", "asc"}, std::pair{"all", "DESC"}})
        EXPECT_TRUE(s.error("cmd_foldane_flat_view",
                            {{"rootPath", "/"}, {"category", category}, {"sortBy", "name"}, {"sortDir", dir}})
                        .is_string());
    s.logout();
    // With no session the empty root is still what gets reported, so that check has to stay ahead
    // of the session check.
    EXPECT_EQ(s.error_text("cmd_foldane_flat_view",
                           {{"rootPath", ""}, {"category", "all"}, {"sortBy", "name"}, {"sortDir", "asc"}}),
              R"({"kind":"InvalidInput","message":"empty root_path"})");
}

// Regression: a row that cannot be read used to be dropped from the list, which was then
// answered as if it were whole.
TEST(FoldaneFlatView, AnUnreadableRowFailsTheCall) {
    SessionFixture s;
    FolderTree tree;
    set_mtime(tree.file("fine.txt"), 1000);
    scan(s, tree.root());
    {
        // The new row copies tenant and disk from the row of fine.txt, so the scan must come
        // first. Its id is text where a blob is expected, which makes the row match the query but
        // fail to be read.
        auto conn = s.conn();
        ASSERT_TRUE(conn.execute(
            "INSERT INTO foldane_files (id, tenant_id, disk_id, canonical_path, name, size, mtime, state, created_at) "
            "SELECT 'not a blob id', tenant_id, disk_id, canonical_path || '.bad', 'bad', 1, 1000, 'active', 0 "
            "FROM foldane_files WHERE tenant_id = :tenant"));
    }
    auto error = s.error("cmd_foldane_flat_view",
                         {{"rootPath", "/"}, {"category", "all"}, {"sortBy", "name"}, {"sortDir", "asc"}});
    EXPECT_EQ(error["kind"], "DatabaseError");
}

TEST(FoldaneFlatViewColumns, RulesInOrderAndTheStoredList) {
    SessionFixture s;
    EXPECT_EQ(s.ok("cmd_foldane_get_flat_view_columns").dump(), R"(["name","path","modified","size","type"])");
    struct Case {
        json columns;
        char const* message;
    };
    // The cases fix which rule speaks first. A repeated "name" is reported as a duplicate although
    // "path" is missing too, and "bogus" as unknown; the required columns are judged last. The
    // final list repeats a name after nine valid ones.
    Case const refused[] = {
        {json::array(), "columns list cannot be empty"},
        {{"name", "path", "size", "size"}, "duplicate column: size"},
        {{"name", "Path"}, "unknown column: Path"},
        {{"bogus"}, "unknown column: bogus"},
        {{"name", "name"}, "duplicate column: name"},
        {{"size"}, "name and path are required columns"},
        {{"name", "path", "modified", "size", "type", "created", "last_opened", "extension", "hash_blake3", "name"},
         "duplicate column: name"},
    };
    for (auto const& c : refused)
        EXPECT_EQ(s.error_text("cmd_foldane_set_flat_view_columns", {{"columns", c.columns}}),
                  json({{"kind", "InvalidInput"}, {"message", c.message}}).dump())
            << c.columns;
    // The refused lists left nothing behind: the default is still answered.
    EXPECT_EQ(s.ok("cmd_foldane_get_flat_view_columns").dump(), R"(["name","path","modified","size","type"])");

    // The two required columns may stand in any position, and the list is returned in the order it
    // was given.
    EXPECT_TRUE(s.ok("cmd_foldane_set_flat_view_columns", {{"columns", {"path", "name"}}}).is_null());
    EXPECT_EQ(s.ok("cmd_foldane_get_flat_view_columns").dump(), R"(["path","name"])");
    s.ok("cmd_foldane_set_flat_view_columns",
         {{"columns", {"hash_blake3", "extension", "last_opened", "created", "type", "size", "modified", "path", "name"}}});

    // Another tenant has no row: the default, nothing written.
    s.login_as(uuid_v7_at(1));
    EXPECT_EQ(s.ok("cmd_foldane_get_flat_view_columns").dump(), R"(["name","path","modified","size","type"])");
    // Reading the default must not store it, or later changes to the default would miss this
    // tenant.
    EXPECT_EQ(count_rows(s, "foldane_settings"), 0);
    {
        // Writes an object where a list belongs, straight into the table. The read must fail and
        // not fall back to the default, which would hide the damaged setting.
        auto conn = s.conn();
        ASSERT_TRUE(conn.execute("INSERT INTO foldane_settings (tenant_id, key, value_json, updated_at) "
                                 "VALUES (:tenant, 'flat_view_columns', '{\"a\":1}', 0)"));
    }
    auto error = s.error("cmd_foldane_get_flat_view_columns");
    EXPECT_EQ(error["kind"], "DatabaseError");
    EXPECT_TRUE(error["message"].get<std::string>().starts_with("settings json: "));
}
