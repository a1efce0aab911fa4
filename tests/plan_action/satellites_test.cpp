// Tags, sources and project metadata of one action, through the dispatcher: tombstones and
// revival, exact-text identity, limits, the guard's wording, and that the action's own row
// is never touched.
#include "plan_action/plan_action_factory.h"

#include <gtest/gtest.h>

using namespace varelix;
using namespace varelix::testing;
using nlohmann::json;

namespace {

// Drives the three kinds of data that hang off an action, namely tags, sources and project
// metadata, through add, list, remove and read commands, and checks the exact answers. Small
// helpers read the current lists back and build the one NotFound answer shared by absent and
// trashed actions. The tests are sequences: a later expectation depends on the calls before it, so
// steps can't be moved freely. The limit tests use tables of cases in which some inputs break two
// rules at once, which fixes the order of the checks.
json tags_of(SessionFixture& s, std::string const& id) {
    return s.ok("cmd_plan_action_list_tags_for_action", {{"actionId", id}});
}
// Stays an ordered_json, unlike the tag list, because one test compares the order of the record's
// keys.
nlohmann::ordered_json sources_of(SessionFixture& s, std::string const& id) {
    return s.ok("cmd_plan_action_list_sources_for_action", {{"actionId", id}});
}
json guarded(std::string const& id) {
    return {{"kind", "NotFound"}, {"message", "action " + id + " (cross-tenant or absent)"}};
}

} // namespace

TEST(PlanActionTags, TagsAreTrimmedExactTextWithTombstonesThatRevive) {
    SessionFixture s;
    auto action = make_action(s);
    std::string id = action["id"];
    std::string other = make_action_id(s);
    // Trimmed to Urgent on the way in, so the next call repeats a live tag and adds nothing;
    // lower-case urgent is a separate tag.
    s.ok("cmd_plan_action_add_tag", {{"actionId", id}, {"tag", "  Urgent  "}});
    s.ok("cmd_plan_action_add_tag", {{"actionId", id}, {"tag", "Urgent"}});
    s.ok("cmd_plan_action_add_tag", {{"actionId", id}, {"tag", "urgent"}});
    s.ok("cmd_plan_action_add_tag", {{"actionId", other}, {"tag", "urgent"}});
    EXPECT_EQ(tags_of(s, id), json({"Urgent", "urgent"}));
    EXPECT_EQ(s.ok("cmd_plan_action_list_all_tags"), json({"Urgent", "urgent"}));

    auto missing = [&](std::string const& tag) {
        return json({{"kind", "NotFound"}, {"message", "tag " + tag + " on action " + id}});
    };
    // Removal does not trim: with its leading space the tag is not found although urgent is live,
    // and the message repeats the text as given.
    EXPECT_EQ(s.error("cmd_plan_action_remove_tag", {{"actionId", id}, {"tag", " urgent"}}), missing(" urgent"));
    s.ok("cmd_plan_action_remove_tag", {{"actionId", id}, {"tag", "urgent"}});
    // A removed tag is answered like one that never existed, so a second removal fails.
    EXPECT_EQ(s.error("cmd_plan_action_remove_tag", {{"actionId", id}, {"tag", "urgent"}}), missing("urgent"));
    EXPECT_EQ(tags_of(s, id), json({"Urgent"}));
    s.ok("cmd_plan_action_add_tag", {{"actionId", id}, {"tag", "urgent"}});
    EXPECT_EQ(tags_of(s, id), json({"Urgent", "urgent"}));
    auto conn = s.conn();
    // Counts rows whatever their state. Two rows after a removal and a new add mean that the old
    // row was revived; a fresh insert beside it would make three.
    EXPECT_EQ(conn.query_one("SELECT count(*) FROM action_tags WHERE action_id = :id", {{":id", id}})->get<int64_t>(0).value(), 2);
    EXPECT_EQ(s.ok("cmd_plan_action_read_action", {{"id", id}})["updated_at"], action["updated_at"]);

    // A trashed action's tags leave the list of all tags, still shared tags stay.
    s.ok("cmd_plan_action_delete_action", {{"id", id}});
    // Urgent was only on the trashed action and goes, while the other action keeps urgent in the
    // list.
    EXPECT_EQ(s.ok("cmd_plan_action_list_all_tags"), json({"urgent"}));
    EXPECT_EQ(s.error("cmd_plan_action_add_tag", {{"actionId", id}, {"tag", "x"}}), guarded(id));
}

TEST(PlanActionTags, TagLimitsAreCheckedBeforeTheAction) {
    SessionFixture s;
    std::string id = make_action_id(s);
    // The euro sign takes three bytes in UTF-8, so 34 of them are 102 bytes but only 34
    // characters; being refused shows that the limit of 100 counts bytes.
    std::string thirty_four_euros;
    for (int i = 0; i < 34; ++i)
        thirty_four_euros += "\u20ac";
    struct Case {
        std::string action_id;
        std::string tag;
        json error; // null: accepted
    };
    // The second case is 103 bytes as sent and 100 once trimmed, so trimming comes before the
    // length check. The absent action with an empty tag gets the tag's message, so the tag is
    // checked before the action is looked up.
    Case const cases[] = {
        {id, std::string(100, 't'), nullptr},
        {id, " \t" + std::string(99, 'u') + "v\n", nullptr},
        {id, std::string(101, 't'), {{"kind", "InvalidInput"}, {"message", "tag too long (max 100)"}}},
        {id, thirty_four_euros, {{"kind", "InvalidInput"}, {"message", "tag too long (max 100)"}}},
        {id, " \t\n", {{"kind", "InvalidInput"}, {"message", "tag must not be empty"}}},
        {"absent", "", {{"kind", "InvalidInput"}, {"message", "tag must not be empty"}}},
        {"absent", "ok", guarded("absent")},
    };
    for (auto const& c : cases) {
        auto outcome = s.call("cmd_plan_action_add_tag", {{"actionId", c.action_id}, {"tag", c.tag}});
        if (c.error.is_null())
            EXPECT_TRUE(outcome.ok) << c.tag;
        else
            EXPECT_EQ(outcome.value, c.error) << c.tag;
    }
}

TEST(PlanActionSources, AddRemoveFlagAndReviveKeepTheFirstCreationTime) {
    SessionFixture s;
    auto action = make_action(s);
    std::string id = action["id"];
    auto first = source_record(id, "scriva_doc", "doc-1", "Premier");
    // A creation time other than 0 is stored as given, which lets the later steps tell the first
    // time from a new one.
    first["created_at"] = 500;
    s.ok("cmd_plan_action_add_source", {{"source", first}});
    // The source type is free text and an id of one space is accepted untrimmed; only the length
    // and emptiness rules apply.
    auto later = source_record(id, "mot-inventé", " ", "");
    later["is_primary"] = false;
    s.ok("cmd_plan_action_add_source", {{"source", later}});
    auto listed = sources_of(s, id);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(keys_of(listed[0]), (std::vector<std::string>{"action_id", "source_type", "source_id", "source_label",
                                                            "source_deep_link", "source_removed_at", "is_primary",
                                                            "created_at"}));
    EXPECT_EQ(json(listed[0]), first);
    EXPECT_EQ(listed[1]["source_id"], " ");
    EXPECT_FALSE(listed[1]["is_primary"].get<bool>());
    // This record was sent with created_at 0, so a value above 500 shows that the time was stamped
    // on arrival.
    EXPECT_GT(listed[1]["created_at"].get<int64_t>(), 500);

    // Adding a live source again succeeds and leaves it exactly as it was.
    auto relabelled = first;
    relabelled["source_label"] = "Autre";
    EXPECT_TRUE(s.ok("cmd_plan_action_add_source", {{"source", relabelled}}).is_null());
    EXPECT_EQ(sources_of(s, id)[0]["source_label"], "Premier");

    // Flagging fills source_removed_at but keeps the source in the list; the removal after it is
    // what takes it out.
    s.ok("cmd_plan_action_mark_source_removed", {{"actionId", id}, {"sourceType", "scriva_doc"}, {"sourceId", "doc-1"}});
    EXPECT_TRUE(sources_of(s, id)[0]["source_removed_at"].is_number());
    s.ok("cmd_plan_action_remove_source", {{"actionId", id}, {"sourceType", "scriva_doc"}, {"sourceId", "doc-1"}});
    EXPECT_EQ(sources_of(s, id).size(), 1u);
    auto missing = json({{"kind", "NotFound"}, {"message", "source (scriva_doc,doc-1) on action " + id}});
    // Once removed, the source is NotFound for both commands, so flagging cannot bring it back.
    for (auto const* command : {"cmd_plan_action_remove_source", "cmd_plan_action_mark_source_removed"})
        EXPECT_EQ(s.error(command, {{"actionId", id}, {"sourceType", "scriva_doc"}, {"sourceId", "doc-1"}}), missing);

    // Reviving takes the label from the new record and clears the flag, but keeps the stored time
    // of 500 over the 9 sent here.
    relabelled["created_at"] = 9;
    s.ok("cmd_plan_action_add_source", {{"source", relabelled}});
    auto revived = sources_of(s, id);
    ASSERT_EQ(revived.size(), 2u);
    EXPECT_EQ(revived[0]["source_label"], "Autre");
    EXPECT_EQ(revived[0]["created_at"], 500);
    EXPECT_TRUE(revived[0]["source_removed_at"].is_null());
    EXPECT_EQ(s.ok("cmd_plan_action_read_action", {{"id", id}})["updated_at"], action["updated_at"]);
}

TEST(PlanActionSources, SourceLimitsAndTheArrayFormOfTheRecord) {
    SessionFixture s;
    std::string id = make_action_id(s);
    // The label and link arguments are lengths, filled with one-byte letters; leaving the action
    // out means the test's own action.
    auto with = [&](std::string type, std::string source_id, size_t label, size_t link, std::string action = "") {
        auto record = source_record(action.empty() ? id : action, type, source_id, std::string(label, 'l'));
        record["source_deep_link"] = std::string(link, 'd');
        return record;
    };
    auto invalid = [](std::string const& message) { return json({{"kind", "InvalidInput"}, {"message", message}}); };
    struct Case {
        json record;
        json error;
    };
    // Lengths of exactly 500 and 2000 pass. An empty type with a 501-byte label reports the label,
    // so lengths are checked before emptiness, and both come before the lookup of the action.
    Case const cases[] = {
        {with("t", "a", 500, 2000), nullptr},
        {with("t", "b", 501, 0), invalid("source_label too long (max 500)")},
        {with("", "c", 501, 0), invalid("source_label too long (max 500)")},
        {with("t", "d", 0, 2001), invalid("source_deep_link too long (max 2000)")},
        {with("t", "", 0, 0), invalid("source_type and source_id must not be empty")},
        {with("", "x", 0, 0, "absent"), invalid("source_type and source_id must not be empty")},
        {with("t", "x", 0, 0, "absent"), guarded("absent")},
    };
    for (auto const& c : cases) {
        auto outcome = s.call("cmd_plan_action_add_source", {{"source", c.record}});
        if (c.error.is_null())
            EXPECT_TRUE(outcome.ok) << c.record.dump().substr(0, 80);
        else
            EXPECT_EQ(outcome.value, c.error) << c.record.dump().substr(0, 80);
    }
    // The record may also come as an array of eight values in the order of its fields: 42 lands in
    // source_removed_at and 7 in created_at, both kept as sent.
    s.ok("cmd_plan_action_add_source", {{"source", {id, "kalora_event", "ev", "Réunion", "ev", 42, true, 7}}});
    EXPECT_EQ(json(sources_of(s, id)[0]), json({{"action_id", id}, {"source_type", "kalora_event"}, {"source_id", "ev"},
                                          {"source_label", "Réunion"}, {"source_deep_link", "ev"},
                                          {"source_removed_at", 42}, {"is_primary", true}, {"created_at", 7}}));
    // The number 1 is not taken for true, and the seven-value array below lacks created_at; both
    // are refused while the record is read, hence the plain string.
    EXPECT_TRUE(s.error("cmd_plan_action_add_source", {{"source", {id, "t", "i", "l", "d", nullptr, 1, 0}}}).is_string());
    EXPECT_TRUE(s.error("cmd_plan_action_add_source", {{"source", {id, "t", "i", "l", "d", nullptr, true}}}).is_string());
}

TEST(PlanActionMetadata, TheRecordIsWrittenWholeAndGuardedByTheAction) {
    SessionFixture s;
    std::string id = make_action_id(s);
    // An existing action without metadata answers null; NotFound is kept for the action itself.
    EXPECT_TRUE(s.ok("cmd_plan_action_read_project_metadata", {{"actionId", id}}).is_null());
    // Values are stored without judgement: the spaces around the owner stay, and an end date
    // before the start is accepted. The archived_at left out here reads back as null.
    s.ok("cmd_plan_action_upsert_project_metadata",
         {{"metadata", {{"action_id", id}, {"owner_user_id", " moi "}, {"project_start_date", 20}, {"project_end_date", -1}}}});
    auto read = s.ok("cmd_plan_action_read_project_metadata", {{"actionId", id}});
    EXPECT_EQ(read.dump(),
              R"({"action_id":")" + id +
                  R"(","owner_user_id":" moi ","project_start_date":20,"project_end_date":-1,"archived_at":null})");
    // The array form has five values in field order. The nulls overwrite the earlier owner and
    // dates, so an upsert replaces the record and does not merge into it.
    s.ok("cmd_plan_action_upsert_project_metadata", {{"metadata", {id, nullptr, nullptr, nullptr, 5}}});
    read = s.ok("cmd_plan_action_read_project_metadata", {{"actionId", id}});
    EXPECT_TRUE(read["owner_user_id"].is_null());
    EXPECT_EQ(read["archived_at"], 5);

    // Refused in turn for a missing action_id, a floating-point archived_at, four values and six
    // values.
    for (json bad : {json{{"owner_user_id", "x"}}, json{{"action_id", id}, {"archived_at", 5.0}},
                     json{id, nullptr, nullptr, nullptr}, json{id, nullptr, nullptr, nullptr, nullptr, nullptr}})
        EXPECT_TRUE(s.error("cmd_plan_action_upsert_project_metadata", {{"metadata", bad}}).is_string()) << bad;
    // The action id is compared untrimmed, so a leading space makes an existing id unknown.
    for (std::string absent : {std::string("jamais"), std::string(""), " " + id})
        EXPECT_EQ(s.error("cmd_plan_action_upsert_project_metadata", {{"metadata", {{"action_id", absent}}}}),
                  guarded(absent));
    s.ok("cmd_plan_action_delete_action", {{"id", id}});
    EXPECT_EQ(s.error("cmd_plan_action_read_project_metadata", {{"actionId", id}}), guarded(id));
}

TEST(PlanActionMetadata, RegressionAFailedReadIsADatabaseErrorNotNoMetadata) {
    SessionFixture s;
    std::string id = make_action_id(s);
    auto conn = s.conn();
    // Only the metadata table goes; the action still exists, so the guard passes and the failure
    // comes from reading the metadata.
    ASSERT_TRUE(conn.execute("DROP TABLE project_metadata").has_value());
    auto error = s.error("cmd_plan_action_read_project_metadata", {{"actionId", id}});
    EXPECT_EQ(error["kind"], "DatabaseError");
    // Looking for the table's name ties the error to the dropped table, so an unrelated database
    // failure would not pass.
    EXPECT_NE(error["message"].get<std::string>().find("project_metadata"), std::string::npos) << error.dump();
}
