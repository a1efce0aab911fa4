// Full-text search over scanned trees: words, accents, quoting, scopes and limits.
#include "foldane/foldane_factory.h"
#include "foldane/search.h"

#include <gtest/gtest.h>

using namespace varelix;
using namespace varelix::testing;
using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// A null limit is sent as such and gives the default of 200 hits.
ordered_json search(SessionFixture& s, std::string const& query, json scope = {{"kind", "all_disks"}},
                    json limit = nullptr) {
    return s.ok("cmd_foldane_search", {{"query", query}, {"scope", scope}, {"limit", limit}});
}

// Sorting makes the checks independent of rank. The order is by bytes, so capitals come before
// small letters and an e with a combining accent comes before the single character é.
std::vector<std::string> names(ordered_json const& hits) {
    std::vector<std::string> out;
    for (auto const& hit : hits)
        out.push_back(hit["name"]);
    std::sort(out.begin(), out.end());
    return out;
}

using Names = std::vector<std::string>;

} // namespace

// Each word becomes a quoted FTS5 string with a star behind it, which makes it a prefix search and
// keeps operators from being read as such.
TEST(FoldaneSearchTerms, EachWordQuotedAndPrefixed) {
    using foldane::fts_match_expression;
    EXPECT_EQ(fts_match_expression("Rapport 2024"), R"("Rapport"* "2024"*)");
    // Punctuation inside a word is dropped and does not split it: rapport-2024.pdf becomes the
    // single word rapport2024pdf.
    EXPECT_EQ(fts_match_expression("rapport-2024.pdf"), R"("rapport2024pdf"*)");
    EXPECT_EQ(fts_match_expression("  \"AND\" NOT*  "), R"("AND"* "NOT"*)");
    // Words made of punctuation vanish and the wide space U+3000 counts as blank, so the
    // expression is empty. Such a search answers no hits.
    EXPECT_EQ(fts_match_expression("-- ... \u3000"), "");
    // Superscript two and one half are kept, so the characters of a word are not limited to
    // letters and plain digits.
    EXPECT_EQ(fts_match_expression("x\u00b2 \u00bd"), "\"x\u00b2\"* \"\u00bd\"*");
}

TEST(FoldaneSearch, WordsAccentsQuotesAndOperators) {
    SessionFixture s;
    FolderTree tree;
    tree.file("Rapport annuel 2024.pdf");
    tree.file("Rapport annuel.pdf");
    tree.file("rapport-2024.pdf");
    tree.file("\u00e9cole nfc.txt");
    tree.file("e\u0301cole nfd.txt");
    tree.file("rock and roll.mp3");
    tree.file("Docs/Rapport.pdf");
    scan(s, tree.root());
    scan(s, tree.path("Docs"));

    // All the words must be found, in any place: "Rapport annuel.pdf" is left out for want of
    // 2024.
    EXPECT_EQ(names(search(s, "Rapport 2024")), (Names{"Rapport annuel 2024.pdf", "rapport-2024.pdf"}));
    // The query turns into the one word rapport2024, while the index holds rapport and 2024 as
    // separate words, so even the file of that name is not found.
    EXPECT_TRUE(search(s, "rapport-2024").empty());
    // The word docs is met in the path and rapport in the name, so words may match in different
    // columns.
    EXPECT_EQ(names(search(s, "docs rapport")), (Names{"Rapport.pdf"}));
    // Case and accents are ignored on both sides, whether the accent is part of the letter or a
    // separate character. The last query is a prefix.
    for (auto query : {"ecole", "\u00c9COLE", "e\u0301cole", "\u00e9col"})
        EXPECT_EQ(names(search(s, query)), (Names{"e\u0301cole nfd.txt", "\u00e9cole nfc.txt"})) << query;
    // Capitalised operators are words like any other, never FTS5 syntax.
    EXPECT_EQ(names(search(s, "AND")), (Names{"rock and roll.mp3"}));
    EXPECT_EQ(names(search(s, "rock AND")), (Names{"rock and roll.mp3"}));
    EXPECT_TRUE(search(s, "NOT").empty());
    EXPECT_TRUE(search(s, "OR NEAR").empty());
    EXPECT_EQ(names(search(s, "\"rock\" 'roll'")), (Names{"rock and roll.mp3"}));
    for (auto blank : {"", "   ", "--", "..."})
        EXPECT_TRUE(search(s, blank).empty()) << blank;

    auto hit = search(s, "2024 annuel");
    ASSERT_EQ(hit.size(), 1u);
    EXPECT_EQ(hit[0]["name_highlighted"], "Rapport \uE000annuel\uE001 \uE0002024\uE001.pdf");
    EXPECT_EQ(hit[0]["category"], "documents");
    EXPECT_EQ(hit[0]["id"], s.ok("cmd_foldane_resolve_file_id", {{"canonicalPath", tree.path("Rapport annuel 2024.pdf")}}));
}

TEST(FoldaneSearch, FolderHitsAndTheirShape) {
    SessionFixture s;
    FolderTree tree;
    tree.file("Zebrafolder/a.txt");
    // The scan of this folder also registers the folder itself, which gives the second hit.
    scan(s, tree.path("Zebrafolder"));
    auto hits = search(s, "zebrafolder");
    ASSERT_EQ(hits.size(), 2u); // the file's path holds the word too
    ordered_json folder;
    for (auto const& hit : hits)
        if (hit["item_type"] == "folder")
            folder = hit;
    // The value stays null when no hit is a folder, and the checks below need a real one.
    ASSERT_FALSE(folder.is_null());
    EXPECT_EQ(folder["name"], "Zebrafolder");
    EXPECT_EQ(folder["id"], s.ok("cmd_foldane_resolve_folder_id", {{"canonicalPath", tree.path("Zebrafolder")}}));
    // A folder has no size, time, extension, category or state of its own, yet the keys are still
    // sent with neutral values.
    EXPECT_EQ(folder["size"], 0);
    EXPECT_EQ(folder["mtime"], 0);
    EXPECT_TRUE(folder["ext"].is_null());
    EXPECT_TRUE(folder["category"].is_null());
    EXPECT_EQ(folder["state"], "");
    EXPECT_EQ(folder["parent_path"], tree.root());
    std::vector<std::string> keys;
    for (auto const& [key, value] : folder.items())
        keys.push_back(key);
    // The order of keys is part of the check, which works because ordered_json keeps them as they
    // were written.
    EXPECT_EQ(keys, (Names{"id", "item_type", "name", "canonical_path", "parent_path", "size", "ext", "mtime",
                           "category", "state", "name_highlighted", "rank"}));
    // The file inside comes first at equal standing: files before folders.
    EXPECT_EQ(hits[0]["item_type"], "file");
}

TEST(FoldaneSearch, ScopesCompareExactly) {
    SessionFixture s;
    FolderTree tree;
    // The names are chosen against SQL LIKE, which ignores ASCII case in SQLite and takes an
    // underscore for any one character. Used without care it would mix Docs with docs and my_docs
    // with myXdocs. The test needs a file system that tells case apart.
    tree.file("Docs/note memo.txt");
    tree.file("docs/lower memo.txt");
    tree.file("my_docs/under memo.txt");
    tree.file("myXdocs/cross memo.txt");
    for (auto folder : {"Docs", "docs", "my_docs", "myXdocs"})
        scan(s, tree.path(folder));

    auto below = [&](std::string const& folder) {
        return names(search(s, "memo", {{"kind", "folder_recursive"}, {"value", folder}}));
    };
    EXPECT_EQ(below(tree.path("Docs")), (Names{"note memo.txt"}));
    EXPECT_EQ(below(tree.path("Docs") + "/"), (Names{"note memo.txt"}));
    EXPECT_EQ(below(tree.path("docs")), (Names{"lower memo.txt"}));
    EXPECT_EQ(below(tree.path("my_docs")), (Names{"under memo.txt"}));
    EXPECT_EQ(below(tree.root()).size(), 4u);
    EXPECT_EQ(below("/").size(), 4u);
    // A scope may also come as an array of kind and value.
    EXPECT_EQ(names(search(s, "memo", json::array({"disk", "/"}))).size(), 4u);
    // The keys of the object may come in either order. The value is compared as it stands, so "//"
    // is not the disk "/".
    EXPECT_TRUE(search(s, "memo", {{"value", "//"}, {"kind", "disk"}}).empty());
    // A folder never appears in its own subtree search.
    for (auto const& hit : search(s, "docs", {{"kind", "folder_recursive"}, {"value", tree.path("Docs")}}))
        EXPECT_NE(hit["canonical_path"], tree.path("Docs"));
}

TEST(FoldaneSearch, LimitsOrphansAndTenants) {
    SessionFixture s;
    FolderTree tree;
    // One file more than the largest answer of 1000, so that the cap shows.
    for (int i = 0; i < 1001; ++i)
        tree.file("bulk" + std::to_string(i) + ".txt");
    scan(s, tree.root());
    for (json limit : {json(nullptr), json(0), json(-5)})
        EXPECT_EQ(search(s, "bulk", {{"kind", "all_disks"}}, limit).size(), 200u) << limit;
    EXPECT_EQ(search(s, "bulk", {{"kind", "all_disks"}}, 3).size(), 3u);
    EXPECT_EQ(search(s, "bulk", {{"kind", "all_disks"}}, 5000).size(), 1000u);
    // A limit that is not a whole number fails while the arguments are read, and that error is a
    // plain string and not an object with a kind.
    EXPECT_TRUE(s.error("cmd_foldane_search", {{"query", "bulk"}, {"scope", {{"kind", "all_disks"}}}, {"limit", 1.5}})
                    .is_string());
    // In turn: a disk without a value, a value where none belongs, an unknown kind and an array
    // that is too short.
    for (json bad : {json({{"kind", "disk"}}), json({{"kind", "all_disks"}, {"value", "/"}}), json({{"kind", "x"}}),
                     json::array({"disk"})})
        EXPECT_TRUE(s.error("cmd_foldane_search", {{"query", "bulk"}, {"scope", bad}}).is_string()) << bad;

    std::filesystem::remove(tree.path("bulk7.txt"));
    scan(s, tree.root());
    // The prefix matches 1 + 10 + 100 names, less the orphan. The result is below the default
    // limit of 200, so nothing is cut.
    EXPECT_EQ(search(s, "bulk7").size(), 110u); // bulk70…79 and bulk700…799; bulk7 is an orphan
    for (auto const& hit : search(s, "bulk7", {{"kind", "all_disks"}}, 1000))
        EXPECT_NE(hit["name"], "bulk7.txt");

    // The rows belong to the first tenant, so another one finds nothing.
    s.login_as(varelix::uuid_v7_at(1));
    EXPECT_TRUE(search(s, "bulk").empty());
    s.logout();
    EXPECT_EQ(s.error_text("cmd_foldane_search", {{"query", "bulk"}, {"scope", {{"kind", "all_disks"}}}}),
              R"({"kind":"SessionRequired"})");
}
