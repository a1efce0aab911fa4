// Full-text search of notes.
#include "notella_factory.h"

#include <gtest/gtest.h>

using namespace varelix;
using namespace varelix::testing;
using nlohmann::json;
using nlohmann::ordered_json;

namespace {

using Strings = std::vector<std::string>;

// Sorts the titles, so a test that calls this compares which notes were found and not how they
// ranked. A caller that gives no limit still sends one, as an explicit null, which the limit test
// below shows to count as 20.
Strings search(SessionFixture& s, std::string const& query, json limit = nullptr) {
    auto hits = titles_of(s.ok("cmd_notella_search_notes", {{"query", query}, {"limit", limit}}));
    std::sort(hits.begin(), hits.end());
    return hits;
}

} // namespace

// Every word but the last must match a whole word, and word order is free. Against "le rapport
// final", "final rapp" is found because rapp is last and begins rapport, while "rapp final" finds
// nothing because rapp must then be a word of its own.
TEST(NotellaSearch, FindsWordsInTitleOrTextWithTheLastOneAsAPrefix) {
    SessionFixture s;
    make_note(s, {.title = "École", .content_text = "le rapport final"});
    make_note(s, {.title = "TCP/IP", .content_text = "protocoles e-mail snake_case"});
    make_note(s, {.title = "Liens", .content_md = "[[cachémarkdown]]", .content_text = "rien"});
    make_note(s, {.title = "Titre seul"});

    struct Case {
        std::string query;
        Strings titles;
    };
    Case const cases[] = {
        {"ecole", {"École"}},
        {"ÉCOLE", {"École"}},
        {"rapp", {"École"}},
        {"rapp final", {}},
        {"final rapp", {"École"}},
        {"TCP/IP", {"TCP/IP"}},
        {"e-mail", {"TCP/IP"}},
        {"snake_case", {"TCP/IP"}},
        {"cachémarkdown", {}}, // the Markdown source is not indexed
        {"seul", {"Titre seul"}},
        {"", {}},
        {"   ", {}},
        {"!!!", {}},
        {"???", {}},
    };
    // Queries made only of spaces or punctuation leave no word to look for and must answer an
    // empty list, not an error.
    for (auto const& c : cases)
        EXPECT_EQ(search(s, c.query), c.titles) << c.query;
}

// Regression: a decomposed accent split the word in two, and operator words or quotes typed
// by the user were read as query syntax.
TEST(NotellaSearch, ComposedAndDecomposedAccentsAndOperatorWordsAreSearchedAsTyped) {
    SessionFixture s;
    make_note(s, {.title = "l'école de Paris"});
    make_note(s, {.title = "décomposée", .content_text = "e\u0301cole du soir"});
    make_note(s, {.title = "Opérateurs", .content_text = "this AND that OR NOT NEAR"});
    // This title is the bare tail of "école". It must stay out of the results for that word, which
    // it would not if accents cut words apart.
    make_note(s, {.title = "Cole"});
    // The expected titles are in byte order, since the helper sorts them: d comes before l.
    for (std::string ecole : {"école", "e\u0301cole", "E\u0301COLE"})
        EXPECT_EQ(search(s, ecole), (Strings{"décomposée", "l'école de Paris"})) << ecole;
    EXPECT_EQ(search(s, "l'e\u0301cole de Par"), Strings{"l'école de Paris"});
    for (std::string word : {"AND", "OR", "NOT", "NEAR", "and", "\"NEAR\"", "NEAR(", "title:Cole", "*"})
        EXPECT_NO_THROW(search(s, word)) << word;
    // The word is looked up as text, so it finds the note that contains it.
    EXPECT_EQ(search(s, "NEAR"), Strings{"Opérateurs"});
    // Read as an operator, OR would return the note that holds "this". Read as a word, all three
    // are required, and "absent" is in no note.
    EXPECT_EQ(search(s, "this OR absent"), Strings{});
    EXPECT_EQ(search(s, "title:Cole"), Strings{}); // "title" is a word, not a column filter
    // The quotes are dropped. A decomposed "école" indexed in two pieces would also hold the word
    // "cole" and add a second title here.
    EXPECT_EQ(search(s, "\"cole\""), Strings{"Cole"});
}

TEST(NotellaSearch, HitsCarryTheNoteASnippetAndARankBestFirst) {
    SessionFixture s;
    auto note = make_note(s, {.title = "Budget", .content_text = "budget budget budget"});
    make_note(s, {.title = "Autre", .content_text = "un budget parmi d'autres mots encore et encore"});
    auto hits = s.ok("cmd_notella_search_notes", {{"query", "budget"}});
    // An ASSERT and not an EXPECT, because the lines below index both hits.
    ASSERT_EQ(hits.size(), 2u);
    std::vector<std::string> keys;
    for (auto const& [key, value] : hits[0].items())
        keys.push_back(key);
    EXPECT_EQ(keys, (Strings{"id", "title", "content_md", "content_text", "color_id", "color_hex", "created_at",
                             "updated_at", "deleted_at", "pinned", "snippet", "rank"}));
    EXPECT_EQ(hits[0]["id"], note["id"]);
    // The best hit has the lowest rank number, so the list runs in ascending rank.
    EXPECT_LT(hits[0]["rank"].get<double>(), hits[1]["rank"].get<double>());
    EXPECT_EQ(hits[0]["pinned"], false);
    // Only the opening mark is looked for. The three adjacent matches may be marked singly or as
    // one run, and the test does not settle which.
    EXPECT_NE(hits[0]["snippet"].get<std::string>().find("\uE000"), std::string::npos);
    EXPECT_NE(hits[1]["snippet"].get<std::string>().find("\uE000budget\uE001"), std::string::npos);
    auto title_only = make_note(s, {.title = "Sans texte"});
    // The body is empty here, so the snippet has to come from the title.
    EXPECT_EQ(s.ok("cmd_notella_search_notes", {{"query", "texte"}})[0]["snippet"], "Sans \uE000texte\uE001");
}

TEST(NotellaSearch, LimitIsClampedAndOnlyLiveNotesOfTheTenantAreFound) {
    SessionFixture s;
    // More notes than the ceiling of 100, otherwise a limit of 101 or 1000 would look the same
    // with and without the clamp.
    for (int i = 0; i < 105; ++i)
        make_note(s, {.title = "commun " + std::to_string(i)});
    struct Case {
        json limit;
        size_t count;
    };
    Case const cases[] = {{nullptr, 20}, {0, 1}, {-5, 1}, {50, 50}, {101, 100}, {1000, 100}};
    for (auto const& c : cases)
        EXPECT_EQ(s.ok("cmd_notella_search_notes", {{"query", "commun"}, {"limit", c.limit}}).size(), c.count)
            << c.limit.dump();
    // Leaving the limit out gives the same 20 as sending null.
    EXPECT_EQ(s.ok("cmd_notella_search_notes", {{"query", "commun"}}).size(), 20u);

    std::string id = make_note_id(s, "Unique mot");
    s.ok("cmd_notella_delete_note", {{"id", id}});
    EXPECT_EQ(search(s, "unique"), Strings{});
    // Edited while in the trash. After the restore the search must give the new title, so the
    // index has to follow edits made to deleted notes too.
    update_note(s, id, {{"title", "Unique modifié"}});
    s.ok("cmd_notella_restore_note", {{"id", id}});
    EXPECT_EQ(search(s, "unique"), Strings{"Unique modifié"});
    s.login_as(uuid_v7_at(1));
    EXPECT_EQ(search(s, "unique"), Strings{});
    // A fractional limit is refused as a malformed argument; it is not rounded or clamped.
    EXPECT_EQ(s.error("cmd_notella_search_notes", {{"query", "x"}, {"limit", 1.5}}),
              json("invalid args `limit` for command `cmd_notella_search_notes`: invalid type: floating point `1.5`, "
                   "expected i64"));
}
