// Mentions through the dispatcher: the reindex replaces a document's list atomically, keeps
// the rows that did not change (and so the facts citing them), and the two lists filter and
// order as the page expects.
#include "scriva/bible_factory.h"

#include "core/ids.h"

#include <gtest/gtest.h>

#include <thread>

using namespace varelix;
using namespace varelix::testing;
using nlohmann::json;

namespace {

// Builds one mention in object form. A call without a snippet still sends text_snippet, as an
// explicit null, so the member is present in each object made here.
json mention(std::string const& entity, int64_t from, int64_t to, json snippet = nullptr) {
    return {{"entity_id", entity}, {"position_from", from}, {"position_to", to}, {"text_snippet", std::move(snippet)}};
}

// Sends the whole list for one document and expects success. The answer comes back in the order of
// the input, which is why callers may index it by the position of what they sent.
nlohmann::ordered_json reindex(SessionFixture& s, std::string const& doc, json mentions) {
    return s.ok("cmd_scriva_reindex_mentions", {{"documentId", doc}, {"mentions", std::move(mentions)}});
}

// Keeps the order of the list, so that one comparison checks which mentions are there and how they
// are sorted.
std::vector<int64_t> starts_of(nlohmann::ordered_json const& list) {
    std::vector<int64_t> out;
    for (auto const& m : list)
        out.push_back(m["position_from"]);
    return out;
}

} // namespace

TEST(ScrivaMentions, ReindexStoresTheKnownEntitiesInInputOrderAndKeepsUnchangedRows) {
    SessionFixture s;
    auto doc = make_document_id(s);
    auto alice = make_entity_id(s);
    // Makes an entity under another login, then returns to the fixture's own tenant before the
    // reindex runs. The id is therefore real but belongs to someone else.
    auto foreign = [&] {
        s.login_as(uuid_v7_at(4));
        auto id = make_entity_id(s);
        s.login_as(s.tenant_id());
        return id;
    }();
    // Five entries go in and three are stored. The random entity id and the foreign one are
    // dropped without an error. The fourth entry uses the array form, whose values stand for
    // entity, start, end and snippet in that order.
    auto stored = reindex(s, doc, json::array({mention(alice, 9, 14, "Alice"), mention(new_id(), 1, 2),
                                               mention(foreign, 3, 4), json::array({alice, 2, 2, nullptr}),
                                               mention(alice, 2, 2)}));
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(starts_of(stored), (std::vector<int64_t>{9, 2, 2}));
    // The last two stored mentions have the same entity and the same empty range 2 to 2. They are
    // still two rows with their own ids, so duplicates are not merged.
    EXPECT_NE(stored[1]["id"], stored[2]["id"]);
    // The answer is an ordered_json, which keeps members in the order they were written, so the
    // sequence of keys can be checked as well as their names.
    std::vector<std::string> keys;
    for (auto const& item : stored[0].items())
        keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "document_id", "entity_id", "position_from", "position_to",
                                              "text_snippet", "created_at"}));

    // A fact cites the first mention; the next reindex moves the others but not this one.
    make_fact(s, {{"entity_id", alice}, {"fact_kind", "order"}, {"source_mention_id", stored[0]["id"]}});
    // This second fact cites the mention at 2 to 2, which the next reindex leaves out.
    make_fact(s, {{"entity_id", alice}, {"fact_kind", "order"}, {"source_mention_id", stored[1]["id"]}});
    // Only 9 to 14 with the snippet "Alice" appears in both lists. It now stands second, so
    // again[1] must equal the former stored[0] in full, id and created_at included, while 30 to 31
    // gets a new id.
    auto again = reindex(s, doc, json::array({mention(alice, 30, 31), mention(alice, 9, 14, "Alice")}));
    EXPECT_EQ(again[1], stored[0]);
    EXPECT_NE(again[0]["id"], stored[1]["id"]);
    auto facts = s.ok("cmd_scriva_list_facts_by_entity", {{"entityId", alice}});
    EXPECT_EQ(facts[0]["source_mention_id"], stored[0]["id"]);
    // The fact outlives the mention it cited: only its reference becomes null.
    EXPECT_EQ(facts[1]["source_mention_id"], nullptr);
    // The document list sorts by position. The reindex above answered 30 then 9, and the list
    // gives 9 then 30.
    EXPECT_EQ(starts_of(s.ok("cmd_scriva_list_mentions_by_document", {{"documentId", doc}})),
              (std::vector<int64_t>{9, 30}));

    // An empty list is a valid reindex that removes the remaining mentions.
    EXPECT_EQ(reindex(s, doc, json::array()), nlohmann::ordered_json::array());
    EXPECT_EQ(s.ok("cmd_scriva_list_mentions_by_document", {{"documentId", doc}}), nlohmann::ordered_json::array());
}

TEST(ScrivaMentions, ARefusedReindexLeavesThePreviousListInPlace) {
    SessionFixture s;
    auto doc = make_document_id(s);
    auto alice = make_entity_id(s);
    // This single mention starting at 1 is the state that each refusal below has to leave
    // untouched.
    reindex(s, doc, json::array({mention(alice, 1, 5)}));
    std::string five_hundred(500, 's');
    // The snippet limit counts bytes: 200 euro signs of three bytes each make 600, over 500
    // although there are only 200 characters.
    std::string three_byte_200;
    for (int i = 0; i < 200; ++i)
        three_byte_200 += "€";
    struct Case {
        json mentions;
        json error;
    };
    auto missing = new_id();
    // The first case puts a valid mention, 0 to 0, before an invalid one, 5 to 4. If entries were
    // stored as they were checked, the valid one would show in the list read at the end.
    std::vector<Case> cases = {
        {json::array({mention(alice, 0, 0), mention(alice, 5, 4)}), invalid("position_from/to invalid")},
        {json::array({mention(alice, -1, 4)}), invalid("position_from/to invalid")},
        {json::array({mention(alice, 1, 2, five_hundred + "s")}), invalid("snippet too long (max 500)")},
        {json::array({mention(alice, 1, 2, three_byte_200)}), invalid("snippet too long (max 500)")},
    };
    for (auto const& c : cases)
        EXPECT_EQ(s.error("cmd_scriva_reindex_mentions", {{"documentId", doc}, {"mentions", c.mentions}}), c.error)
            << c.mentions;
    // The document is looked up even when there is no mention to store, so an unknown id is not
    // taken for a successful clearing.
    EXPECT_EQ(s.error("cmd_scriva_reindex_mentions", {{"documentId", missing}, {"mentions", json::array()}}),
              json({{"kind", "NotFound"}, {"message", "document " + missing}}));
    EXPECT_EQ(s.error("cmd_scriva_reindex_mentions", {{"documentId", ""}, {"mentions", json::array()}}),
              invalid("empty document_id"));
    EXPECT_EQ(starts_of(s.ok("cmd_scriva_list_mentions_by_document", {{"documentId", doc}})),
              (std::vector<int64_t>{1}));
    // Exactly 500 bytes is still accepted; the refused case above had 501.
    EXPECT_EQ(reindex(s, doc, json::array({mention(alice, 1, 2, five_hundred)}))[0]["text_snippet"], five_hundred);
}

TEST(ScrivaMentions, ListsHideTrashedDocumentsOrEntitiesAndOrderAsThePageReads) {
    SessionFixture s;
    auto older = make_document_id(s, {.title = "Older"});
    // Sets the creation times of the two documents apart, so that the order between them does not
    // depend on how fast the test runs.
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    auto newer = make_document_id(s, {.title = "Newer"});
    auto trashed_doc = make_document_id(s, {.title = "Gone"});
    auto alice = make_entity(s, {.name = "Alice"});
    std::string alice_id = alice["id"];
    auto place = make_entity_id(s, {.name = "Port", .type = "location"});
    reindex(s, older, json::array({mention(alice_id, 7, 8)}));
    reindex(s, newer, json::array({mention(alice_id, 20, 25), mention(place, 3, 4), mention(alice_id, 10, 15)}));
    reindex(s, trashed_doc, json::array({mention(alice_id, 1, 2)}));
    s.ok("cmd_scriva_delete_document", {{"id", trashed_doc}});

    auto by_entity = s.ok("cmd_scriva_list_mentions_by_entity", {{"entityId", alice_id}});
    // The newer document comes first, and positions rise within each document: 10 and 20, then 7.
    // The mention at 1 is absent because its document is in the trash.
    EXPECT_EQ(starts_of(by_entity), (std::vector<int64_t>{10, 20, 7}));
    EXPECT_EQ(by_entity[0]["document_title"], "Newer");
    EXPECT_EQ(by_entity[2]["document_title"], "Older");

    auto by_document = s.ok("cmd_scriva_list_mentions_by_document", {{"documentId", newer}});
    // The reindex received 20, 3, 10, so this order comes from sorting by position.
    EXPECT_EQ(starts_of(by_document), (std::vector<int64_t>{3, 10, 20}));
    EXPECT_EQ(by_document[0]["entity_name"], "Port");
    EXPECT_EQ(by_document[0]["entity_type"], "location");
    EXPECT_EQ(by_document[0]["entity_color_id"], nullptr);
    s.ok("cmd_scriva_delete_entity", {{"id", place}});
    EXPECT_EQ(starts_of(s.ok("cmd_scriva_list_mentions_by_document", {{"documentId", newer}})),
              (std::vector<int64_t>{10, 20}));
    s.ok("cmd_scriva_delete_entity", {{"id", alice_id}});
    // Trashing the entity does not empty its own list. The same three mentions remain, and the one
    // in the trashed document stays hidden.
    EXPECT_EQ(s.ok("cmd_scriva_list_mentions_by_entity", {{"entityId", alice_id}}).size(), 3u);
    EXPECT_EQ(s.error("cmd_scriva_list_mentions_by_entity", {{"entityId", ""}}), invalid("empty entity_id"));
    // A document in the trash can still be reindexed.
    EXPECT_EQ(reindex(s, trashed_doc, json::array()).size(), 0u);
}
