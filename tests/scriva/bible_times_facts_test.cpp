// Narrative times and entity facts through the dispatcher: their limits, list orders, the
// three-way patches, soft deletes, and references that stay inside the tenant.
#include "scriva/bible_factory.h"

#include "core/ids.h"

#include <gtest/gtest.h>

#include <thread>

using namespace varelix;
using namespace varelix::testing;
using nlohmann::json;

namespace {

// Takes one text member from each item, in list order. The member has to hold a string: a null
// would make the json conversion throw.
std::vector<std::string> field_of(nlohmann::ordered_json const& list, char const* key) {
    std::vector<std::string> out;
    for (auto const& item : list)
        out.push_back(item[key]);
    return out;
}

// The label and the story order are taken as json rather than as typed values, so that a test can
// also send a wrong type, such as the story order 1.5.
json time_input(std::string const& doc, json label, json story_order = 1) {
    return {{"document_id", doc}, {"label", std::move(label)}, {"story_order", std::move(story_order)}};
}

} // namespace

TEST(ScrivaNarrativeTimes, CreateChecksLabelDocumentAndDescriptionInThatOrder) {
    SessionFixture s;
    auto doc = make_document_id(s);
    // Three accepted edge values in one call: the label is trimmed before it is stored, a negative
    // story order is allowed, and an empty description stays an empty string instead of becoming
    // null.
    auto created = s.ok("cmd_scriva_create_narrative_time",
                        {{"input", {{"document_id", doc}, {"label", "  Prologue "}, {"story_order", -5},
                                    {"description", ""}}}});
    EXPECT_EQ(created["label"], "Prologue");
    EXPECT_EQ(created["description"], "");
    EXPECT_EQ(created["narrative_order"], nullptr);

    struct Case {
        json input;
        std::string message;
    };
    // 101 letters of two bytes make 202 bytes. That is over the limit of 200, though the character
    // count is well under it, so this case fails if the rule ever counts characters.
    std::string two_hundred_two_bytes;
    for (int i = 0; i < 101; ++i)
        two_hundred_two_bytes += "é";
    // The first input breaks two rules at once, a blank label and an empty document id, and the
    // label's message has to win. The next one has a good label, so the document id is reported.
    std::vector<Case> cases = {
        {time_input("", " "), "label must not be empty"},
        {time_input("", "L"), "document_id must not be empty"},
        {time_input(doc, std::string(201, 'a')), "label too long (max 200)"},
        {time_input(doc, two_hundred_two_bytes), "label too long (max 200)"},
        {{{"document_id", doc}, {"label", "L"}, {"story_order", 1}, {"description", std::string(5001, 'd')}},
         "description too long (max 5000)"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(s.error("cmd_scriva_create_narrative_time", {{"input", c.input}}), invalid(c.message)) << c.input;
    // A fractional story order fails while the arguments are being read. Such errors are plain
    // strings, whereas the rules above answer with an object holding kind and message.
    EXPECT_TRUE(s.error("cmd_scriva_create_narrative_time", {{"input", time_input(doc, "L", 1.5)}}).is_string());
    // A well-formed id that matches no document passes the input rules and is refused by the
    // database, hence the other kind.
    EXPECT_EQ(s.error("cmd_scriva_create_narrative_time", {{"input", time_input(new_id(), "L")}})["kind"],
              "DatabaseError");
}

TEST(ScrivaNarrativeTimes, ListInStoryOrderThenCreationAndPatchThreeWays) {
    SessionFixture s;
    auto doc = make_document_id(s);
    // "third-a" is created before "first", so creation order alone would give a wrong list. The
    // two times at story order 3 then check that equal values fall back to creation order.
    auto late = make_time(s, doc, 3, "third-a");
    make_time(s, doc, 1, "first");
    make_time(s, doc, 3, "third-b");
    EXPECT_EQ(field_of(s.ok("cmd_scriva_list_narrative_times", {{"documentId", doc}}), "label"),
              (std::vector<std::string>{"first", "third-a", "third-b"}));

    auto stored = s.ok("cmd_scriva_update_narrative_time",
                       {{"id", late}, {"patch", {{"narrative_order", 7}, {"description", "d"}}}});
    // An empty patch writes nothing. The comparison covers the whole row, so a changed updated_at
    // would fail it too.
    EXPECT_EQ(s.ok("cmd_scriva_update_narrative_time", {{"id", late}, {"patch", json::object()}}), stored);
    // Null has two meanings here. It clears narrative_order, which may be empty, but leaves label
    // and story_order as they were, since those need a value. The description is not in the patch
    // and keeps its "d".
    auto cleared = s.ok("cmd_scriva_update_narrative_time",
                        {{"id", late}, {"patch", {{"narrative_order", nullptr}, {"label", nullptr}, {"story_order", nullptr}}}});
    EXPECT_EQ(cleared["narrative_order"], nullptr);
    EXPECT_EQ(cleared["description"], "d");
    EXPECT_EQ(cleared["label"], "third-a");
    EXPECT_EQ(cleared["story_order"], 3);

    EXPECT_EQ(s.ok("cmd_scriva_delete_narrative_time", {{"id", late}}), nullptr);
    // A row already in the trash counts as not found for a second delete, and the message is the
    // bare id.
    EXPECT_EQ(s.error("cmd_scriva_delete_narrative_time", {{"id", late}}),
              json({{"kind", "NotFound"}, {"message", late}}));
    // A null includeDeleted behaves as if it were false: the trashed time is left out.
    EXPECT_EQ(field_of(s.ok("cmd_scriva_list_narrative_times", {{"documentId", doc}, {"includeDeleted", nullptr}}),
                       "label"),
              (std::vector<std::string>{"first", "third-b"}));
    // With the trash included the order is "first", "third-a", "third-b", so index 1 is the
    // deleted time.
    auto all = s.ok("cmd_scriva_list_narrative_times", {{"documentId", doc}, {"includeDeleted", true}});
    // Deleting sets deleted_at but leaves updated_at as the last patch wrote it.
    EXPECT_EQ(all[1]["updated_at"], cleared["updated_at"]);
    EXPECT_FALSE(all[1]["deleted_at"].is_null());
    // Updated in the trash, it stays there.
    auto renamed = s.ok("cmd_scriva_update_narrative_time", {{"id", late}, {"patch", {{"label", "x"}}}});
    EXPECT_EQ(renamed["deleted_at"], all[1]["deleted_at"]);
    EXPECT_EQ(s.error("cmd_scriva_list_narrative_times", {{"documentId", ""}}), invalid("empty document_id"));
    // The id does not exist either, yet the answer concerns the label: the patch is checked before
    // the row is looked up.
    EXPECT_EQ(s.error("cmd_scriva_update_narrative_time", {{"id", new_id()}, {"patch", {{"label", " "}}}}),
              invalid("label must not be empty"));
}

TEST(ScrivaFacts, CreateAppliesItsRulesInOrderAndStoresStringsAsGiven) {
    SessionFixture s;
    auto entity = make_entity_id(s);
    // The attribute key keeps its outer spaces, unlike the label of a narrative time, which is
    // trimmed before storing.
    auto attr = make_fact(s, {{"entity_id", entity}, {"fact_kind", "attribute"}, {"attribute_key", " hair "}});
    EXPECT_EQ(attr["attribute_key"], " hair ");
    EXPECT_EQ(attr["origin"], "manual");
    EXPECT_EQ(attr["is_transition"], false);
    // Only the attribute kind needs a key. For the order kind an empty key is accepted and stays
    // an empty string.
    EXPECT_EQ(make_fact(s, {{"entity_id", entity}, {"fact_kind", "order"}, {"attribute_key", ""}})["attribute_key"], "");

    struct Case {
        json input;
        std::string message;
    };
    // 51 letters of two bytes make 102 bytes, just over the limit of 100 for an attribute key.
    std::string fifty_one_two_byte;
    for (int i = 0; i < 51; ++i)
        fifty_one_two_byte += "é";
    // The first input has both an empty entity id and a key of 101 bytes, and the entity is
    // reported first. Further down, a key made only of white space, including the em space U+2003,
    // is refused like a null or absent one, although spaces around a real key are stored.
    std::vector<Case> cases = {
        {{{"entity_id", ""}, {"fact_kind", "attribute"}, {"attribute_key", std::string(101, 'k')}},
         "entity_id must not be empty"},
        {{{"entity_id", entity}, {"fact_kind", "attribute"}, {"attribute_key", std::string(101, 'k')}},
         "attribute_key too long (max 100)"},
        {{{"entity_id", entity}, {"fact_kind", "presence"}, {"attribute_key", fifty_one_two_byte}},
         "attribute_key too long (max 100)"},
        {{{"entity_id", entity}, {"fact_kind", "order"}, {"value_text", std::string(5001, 'v')}},
         "value_text too long (max 5000)"},
        {{{"entity_id", entity}, {"fact_kind", "attribute"}, {"attribute_key", " \u2003"}},
         "fact_kind=attribute requires non-empty attribute_key"},
        {{{"entity_id", entity}, {"fact_kind", "attribute"}, {"attribute_key", nullptr}},
         "fact_kind=attribute requires non-empty attribute_key"},
        {{{"entity_id", entity}, {"fact_kind", "attribute"}}, "fact_kind=attribute requires non-empty attribute_key"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(s.error("cmd_scriva_create_fact", {{"input", c.input}}), invalid(c.message)) << c.input;
    // Refused with the arguments: null or number as is_transition, a capitalised kind or origin.
    for (json bad : {json{{"is_transition", nullptr}}, json{{"is_transition", 1}}, json{{"origin", "Manual"}},
                     json{{"fact_kind", "Order"}}, json{{"origin", nullptr}}}) {
        json input = {{"entity_id", entity}, {"fact_kind", "order"}};
        // Merges the bad member over a valid input, replacing fact_kind where that is the member
        // under test. Each input therefore has a single reason to be refused.
        input.update(bad);
        EXPECT_TRUE(s.error("cmd_scriva_create_fact", {{"input", input}}).is_string()) << bad;
    }
    EXPECT_EQ(s.error("cmd_scriva_create_fact", {{"input", {{"entity_id", new_id()}, {"fact_kind", "order"}}}})["kind"],
              "DatabaseError");
}

TEST(ScrivaFacts, ListsFollowStoryOrderAndTheTrashOfFactsAndTimes) {
    SessionFixture s;
    auto doc = make_document_id(s);
    auto entity = make_entity_id(s);
    // The later moment is created first, so that story order and creation order differ and the two
    // lists below can be told apart.
    auto t2 = make_time(s, doc, 2);
    auto t1 = make_time(s, doc, 1);
    // Adds a fact whose value_text serves as its name in the lists, and returns its id. The time
    // may be null, for a fact placed nowhere in the story.
    auto fact = [&](std::string const& value, json time) {
        return make_fact(s, {{"entity_id", entity}, {"fact_kind", "order"}, {"value_text", value},
                             {"narrative_time_id", time}})["id"]
            .get<std::string>();
    };
    fact("on 2", t2);
    auto on_1 = fact("on 1", t1);
    fact("on 1 later", t1);
    fact("nowhere", nullptr);
    // Facts belong to a document through their narrative time. They follow its story order, then
    // their own creation, and "nowhere" is missing because it has no time.
    EXPECT_EQ(field_of(s.ok("cmd_scriva_list_facts_by_document", {{"documentId", doc}}), "value_text"),
              (std::vector<std::string>{"on 1", "on 1 later", "on 2"}));
    // The entity's list is in creation order and includes the fact without a time.
    EXPECT_EQ(field_of(s.ok("cmd_scriva_list_facts_by_entity", {{"entityId", entity}}), "value_text"),
              (std::vector<std::string>{"on 2", "on 1", "on 1 later", "nowhere"}));

    s.ok("cmd_scriva_delete_narrative_time", {{"id", t2}});
    s.ok("cmd_scriva_delete_fact", {{"id", on_1}});
    // "on 1" is hidden because it was deleted itself, and "on 2" because its time was. Only "on 1
    // later" has both a live fact and a live time.
    EXPECT_EQ(field_of(s.ok("cmd_scriva_list_facts_by_document", {{"documentId", doc}}), "value_text"),
              (std::vector<std::string>{"on 1 later"}));
    // includeDeleted lifts both filters, which brings back the deleted fact and the one on the
    // deleted time.
    EXPECT_EQ(s.ok("cmd_scriva_list_facts_by_document", {{"documentId", doc}, {"includeDeleted", true}}).size(), 3u);
    // Of four facts only the deleted one is missing. The entity's list still shows "on 2", since a
    // trashed time does not hide facts here.
    EXPECT_EQ(s.ok("cmd_scriva_list_facts_by_entity", {{"entityId", entity}}).size(), 3u);
    EXPECT_EQ(s.error("cmd_scriva_delete_fact", {{"id", on_1}}), json({{"kind", "NotFound"}, {"message", on_1}}));
    EXPECT_EQ(s.error("cmd_scriva_list_facts_by_entity", {{"entityId", ""}}), invalid("empty entity_id"));
}

TEST(ScrivaFacts, PatchClearsSetsOrLeavesAndNeverChangesKindOrEntity) {
    SessionFixture s;
    auto doc = make_document_id(s);
    auto entity = make_entity_id(s);
    auto time = make_time(s, doc, 1);
    auto fact = make_fact(s, {{"entity_id", entity}, {"fact_kind", "attribute"}, {"attribute_key", "hair"},
                              {"value_text", "brown"}, {"narrative_time_id", time}});
    std::string id = fact["id"];
    // Leaves time between the creation and the patch, so that the strict comparison of updated_at
    // below can hold.
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    // Each of these patches must return the fact exactly as created, updated_at included. A null
    // is_transition means no change, and fact_kind is ignored because a patch cannot alter it.
    for (json noop : {json::object(), json{{"is_transition", nullptr}}, json{{"fact_kind", "order"}}})
        EXPECT_EQ(s.ok("cmd_scriva_update_fact", {{"id", id}, {"patch", noop}}), fact) << noop;

    // Null clears value_text, while the empty attribute_key is stored as an empty string. The
    // narrative time is not named in the patch and stays.
    auto updated = s.ok("cmd_scriva_update_fact",
                        {{"id", id}, {"patch", {{"value_text", nullptr}, {"attribute_key", ""}, {"is_transition", true}}}});
    EXPECT_EQ(updated["value_text"], nullptr);
    EXPECT_EQ(updated["attribute_key"], "");
    EXPECT_EQ(updated["is_transition"], true);
    EXPECT_EQ(updated["narrative_time_id"], time);
    EXPECT_EQ(updated["fact_kind"], "attribute");
    EXPECT_GT(updated["updated_at"], fact["updated_at"]);
    EXPECT_EQ(s.ok("cmd_scriva_list_facts_by_entity", {{"entityId", entity}})[0], updated);

    EXPECT_EQ(s.error("cmd_scriva_update_fact", {{"id", id}, {"patch", {{"narrative_time_id", new_id()}}}})["kind"],
              "DatabaseError");
    // The id is unknown and the text is one byte too long. The length is reported, so the limits
    // are checked before the row is searched for.
    EXPECT_EQ(s.error("cmd_scriva_update_fact", {{"id", new_id()}, {"patch", {{"value_text", std::string(5001, 'v')}}}}),
              invalid("value_text too long (max 5000)"));
    // Neither of the two refused patches changed the row.
    EXPECT_EQ(s.ok("cmd_scriva_list_facts_by_entity", {{"entityId", entity}})[0], updated);
}

TEST(ScrivaFacts, ReferencesToAnotherTenantsRowsAreRefusedLikeMissingOnes) {
    SessionFixture s;
    auto doc = make_document_id(s);
    // These rows belong to the first login. The switch below turns them into another tenant's
    // rows, whose ids exist but must not be usable.
    auto foreign_entity = make_entity_id(s);
    auto foreign_time = make_time(s, doc, 1);
    s.login_as(uuid_v7_at(9));
    auto own = make_entity_id(s);
    // The full message is compared, so the refusal has to come from the foreign key and cannot
    // reveal that the row exists elsewhere.
    auto refused = json({{"kind", "DatabaseError"}, {"message", "FOREIGN KEY constraint failed"}});
    for (json refs : {json{{"entity_id", foreign_entity}}, json{{"value_ref_id", foreign_entity}},
                      json{{"narrative_time_id", foreign_time}}}) {
        json input = {{"entity_id", own}, {"fact_kind", "presence"}};
        // A foreign entity_id replaces the tenant's own, while the other two references are added
        // beside it. Each input thus holds one foreign reference.
        input.update(refs);
        EXPECT_EQ(s.error("cmd_scriva_create_fact", {{"input", input}}), refused) << refs;
    }
    EXPECT_EQ(s.error("cmd_scriva_create_narrative_time", {{"input", time_input(doc, "L")}}), refused);
    auto fact = make_fact(s, {{"entity_id", own}, {"fact_kind", "presence"}});
    // The patch is held to the same constraint as the create, so a reference cannot be pointed at
    // another tenant's row afterwards.
    EXPECT_EQ(s.error("cmd_scriva_update_fact", {{"id", fact["id"]}, {"patch", {{"value_ref_id", foreign_entity}}}}),
              refused);
    // Listing by the other tenant's document gives an empty list and no error.
    EXPECT_EQ(s.ok("cmd_scriva_list_facts_by_document", {{"documentId", doc}}), nlohmann::ordered_json::array());
}
