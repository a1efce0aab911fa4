// Trash, search and the document lists through the dispatcher.
#include "scriva/scriva_factory.h"

#include <gtest/gtest.h>

using namespace varelix;
using namespace varelix::testing;
using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// Keeps the order of the answer, so comparing titles checks the sorting as well as the matches.
std::vector<std::string> titles(ordered_json const& documents) {
    std::vector<std::string> out;
    for (auto const& document : documents)
        out.push_back(document["title"]);
    return out;
}

std::vector<std::string> search(SessionFixture& s, std::string const& query) {
    return titles(s.ok("cmd_scriva_search_documents", {{"query", query}}));
}

// Distinct updated_at values, so the newest-first order is fully determined.
void stamp(SessionFixture& s, std::string const& id, int64_t updated_at) {
    // Goes around the commands, which set updated_at themselves. Stamp after creating a document,
    // and again after any command that changes the time: trashing, for one, overwrites the stamp.
    auto conn = s.conn();
    (void)conn.execute("UPDATE scriva_documents SET updated_at = :t WHERE id = :id", {{":t", updated_at}, {":id", id}});
}

} // namespace

// The content_json of these documents is part of the test: "contenu" holds a plain e, so a search
// that looked into it would return "Été" for the query "e" below.
TEST(ScrivaSearch, MatchesTitleOrTextFoldingOnlyAsciiLetters) {
    SessionFixture s;
    stamp(s, make_document_id(s, {.title = "Rapport ANNUEL", .content_json = "{\"big\":\"contenu\"}"}), 3);
    stamp(s,
          make_document_id(
              s, {.title = "Notes", .content_json = "{\"big\":\"contenu\"}", .content_text = "le budget annuel"}),
          2);
    stamp(s, make_document_id(s, {.title = "Été", .content_json = "{\"big\":\"contenu\"}", .content_text = "café"}), 1);
    stamp(s, make_document_id(s, {.title = "annuel sans texte", .content_json = "{\"big\":\"contenu\"}"}), 0);

    // The query is trimmed of spaces and the tab first. "annuel" then finds ANNUEL by folding
    // ASCII case and "Notes" through its text, and the stamps 3, 2 and 0 give the order.
    EXPECT_EQ(search(s, "  annuel \t"), (std::vector<std::string>{"Rapport ANNUEL", "Notes", "annuel sans texte"}));
    // Both the title and the text of this document hold é, and it is still answered once.
    EXPECT_EQ(search(s, "é"), (std::vector<std::string>{"Été"}));
    // É matches only the title that holds É, not the text "café"; a plain e never matches é.
    EXPECT_EQ(search(s, "É"), (std::vector<std::string>{"Été"}));
    EXPECT_EQ(search(s, "caf"), (std::vector<std::string>{"Été"}));
    // "Rapport ANNUEL" has no lowercase e and matches by its folded E. "Été" with "café" has
    // accented letters only and stays out.
    EXPECT_EQ(search(s, "e"), (std::vector<std::string>{"Rapport ANNUEL", "Notes", "annuel sans texte"}));
    // Folding turns CAFE into cafe, which still differs from café: accents are not removed.
    EXPECT_TRUE(search(s, "CAFE").empty());
    // A blank query answers nothing rather than every document. The no-break space and the
    // ideographic space are covered as well as the ASCII space.
    for (std::string blank : {"", "   ", "\u00a0", "\u3000"})
        EXPECT_TRUE(search(s, blank).empty());
}

// A user searching for "50%" or "a_b" means those characters, not LIKE wildcards.
TEST(ScrivaSearch, PercentUnderscoreAndBackslashAreLiteral) {
    SessionFixture s;
    // These two titles are a pair: with % as a wildcard, "50%" would find "500 euros" too.
    make_document_id(s, {.title = "Remise de 50% sur tout", .content_json = "{\"big\":\"contenu\"}"});
    make_document_id(s, {.title = "Remise de 500 euros", .content_json = "{\"big\":\"contenu\"}"});
    // The second pair does the same for _, which as a wildcard would accept the X of
    // "nomXdeXfichier".
    make_document_id(s, {.title = "nom_de_fichier", .content_json = "{\"big\":\"contenu\"}"});
    make_document_id(s, {.title = "nomXdeXfichier", .content_json = "{\"big\":\"contenu\"}"});
    make_document_id(s, {.title = "chemin C:\\dossier", .content_json = "{\"big\":\"contenu\"}"});

    EXPECT_EQ(search(s, "50%"), (std::vector<std::string>{"Remise de 50% sur tout"}));
    // As a wildcard, % alone would return all five documents, and so would _ below.
    EXPECT_EQ(search(s, "%"), (std::vector<std::string>{"Remise de 50% sur tout"}));
    EXPECT_EQ(search(s, "nom_de"), (std::vector<std::string>{"nom_de_fichier"}));
    EXPECT_EQ(search(s, "_"), (std::vector<std::string>{"nom_de_fichier"}));
    // The query is the four characters C:\d. The backslash has to match itself and must not change
    // how the d after it is read.
    EXPECT_EQ(search(s, "C:\\d"), (std::vector<std::string>{"chemin C:\\dossier"}));
}

TEST(ScrivaSearch, AnswersTheTwentyNewestLiveMatches) {
    SessionFixture s;
    std::vector<std::string> ids;
    // Five documents more than the limit of 20. Stamps run from 1000 to 1024, so the newest twenty
    // are "doc 24" down to "doc 5", and "doc 0" to "doc 4" fall off.
    for (int i = 0; i < 25; ++i) {
        ids.push_back(
            make_document_id(s, {.title = "doc " + std::to_string(i), .content_json = "{\"big\":\"contenu\"}"}));
        stamp(s, ids.back(), 1000 + i);
    }
    auto found = search(s, "doc");
    ASSERT_EQ(found.size(), 20u);
    EXPECT_EQ(found.front(), "doc 24");
    EXPECT_EQ(found.back(), "doc 5");

    EXPECT_TRUE(s.ok("cmd_scriva_delete_document", {{"id", ids[24]}}).is_null());
    // No other title contains "doc 24", so an empty answer means the trashed document itself is
    // left out and not merely pushed past the limit.
    EXPECT_EQ(search(s, "doc 24"), std::vector<std::string>{});
    s.ok("cmd_scriva_restore_document", {{"id", ids[24]}});
    EXPECT_EQ(search(s, "doc 24"), std::vector<std::string>{"doc 24"});
}

TEST(ScrivaTrash, MovesToTheTrashAndBackOnce) {
    SessionFixture s;
    std::string id = make_document_id(s, {.title = "Corbeille", .content_json = "{\"big\":\"contenu\"}"});
    // An old time makes it visible that trashing rewrites updated_at, to the same value as
    // deleted_at.
    stamp(s, id, 5);
    EXPECT_TRUE(s.ok("cmd_scriva_delete_document", {{"id", id}}).is_null());
    // Reading by id still works in the trash; it is the lists and the search that leave the
    // document out.
    auto trashed = s.ok("cmd_scriva_get_document", {{"id", id}});
    ASSERT_FALSE(trashed["deleted_at"].is_null());
    EXPECT_EQ(trashed["updated_at"], trashed["deleted_at"]);

    // Trashing a second time is refused, and the deletion time checked next is still that of the
    // first call.
    EXPECT_EQ(s.error("cmd_scriva_delete_document", {{"id", id}}), json({{"kind", "NotFound"}, {"message", id}}));
    EXPECT_EQ(s.ok("cmd_scriva_get_document", {{"id", id}})["deleted_at"], trashed["deleted_at"]);

    // An edit in the trash is allowed and keeps the document in the trash.
    auto edited = s.ok("cmd_scriva_update_document", {{"id", id}, {"patch", {{"title", "Toujours là"}}}});
    EXPECT_EQ(edited["deleted_at"], trashed["deleted_at"]);

    auto restored = s.ok("cmd_scriva_restore_document", {{"id", id}});
    EXPECT_TRUE(restored["deleted_at"].is_null());
    // Restoring clears deleted_at and leaves updated_at alone, so the time of the edit made in the
    // trash stands.
    EXPECT_EQ(restored["updated_at"], edited["updated_at"]);
    EXPECT_EQ(s.error("cmd_scriva_restore_document", {{"id", id}}), json({{"kind", "NotFound"}, {"message", id}}));
    // A single space is looked up as an id and not found; it is not trimmed down to the empty id,
    // which delete refuses as invalid input.
    EXPECT_EQ(s.error("cmd_scriva_restore_document", {{"id", " "}}), json({{"kind", "NotFound"}, {"message", " "}}));
    EXPECT_EQ(s.error("cmd_scriva_delete_document", {{"id", ""}}),
              json({{"kind", "InvalidInput"}, {"message", "empty id"}}));

    // Another user gets the answer of an id that does not exist. The document is live here, so the
    // trash is not the cause.
    s.login_as(uuid_v7_at(7));
    EXPECT_EQ(s.error("cmd_scriva_delete_document", {{"id", id}}), json({{"kind", "NotFound"}, {"message", id}}));
}

TEST(ScrivaListing, ListsLiveOrTrashAndHeadsWithoutContent) {
    SessionFixture s;
    std::string older = make_document_id(
        s, {.title = "Ancien", .content_json = "{\"big\":\"contenu\"}", .content_text = "texte ancien"});
    std::string newer = make_document_id(s, {.title = "Récent", .content_json = "{\"big\":\"contenu\"}"});
    std::string gone = make_document_id(s, {.title = "Jeté", .content_json = "{\"big\":\"contenu\"}"});
    // The stamps fix the order as "Récent" then "Ancien". The third document needs none, being the
    // only one in the trash.
    stamp(s, older, 1);
    stamp(s, newer, 2);
    s.ok("cmd_scriva_delete_document", {{"id", gone}});

    // null, false and, below, a missing argument all ask for the live documents; true gives the
    // trash alone, not both.
    for (json filter : {json(nullptr), json(false)})
        EXPECT_EQ(titles(s.ok("cmd_scriva_list_documents", {{"filterDeleted", filter}})),
                  (std::vector<std::string>{"Récent", "Ancien"}));
    EXPECT_EQ(titles(s.ok("cmd_scriva_list_documents")), (std::vector<std::string>{"Récent", "Ancien"}));
    EXPECT_EQ(titles(s.ok("cmd_scriva_list_documents", {{"filterDeleted", true}})), std::vector<std::string>{"Jeté"});

    auto full = s.ok("cmd_scriva_list_documents");
    auto heads = s.ok("cmd_scriva_list_document_heads");
    ASSERT_EQ(heads.size(), 2u);
    // Index 1 is "Ancien", chosen because it has a text: a head empties content_json but keeps
    // content_text.
    EXPECT_EQ(heads[1]["content_json"], "");
    EXPECT_EQ(heads[1]["content_text"], "texte ancien");
    // With the content put back, a single comparison covers the remaining fields, so a head that
    // drops or alters one fails here.
    heads[1]["content_json"] = full[1]["content_json"];
    EXPECT_EQ(heads[1], full[1]);

    // The type is strict: a string is refused while the arguments are read and is not taken as
    // true.
    EXPECT_EQ(s.error("cmd_scriva_list_documents", {{"filterDeleted", "oui"}}),
              "invalid args `filterDeleted` for command `cmd_scriva_list_documents`: invalid type: string \"oui\", "
              "expected a boolean");
    s.login_as(uuid_v7_at(9));
    EXPECT_EQ(s.ok("cmd_scriva_list_document_heads"), ordered_json::array());
}
