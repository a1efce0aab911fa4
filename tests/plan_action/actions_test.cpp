// Creating, reading, changing and trashing actions through the dispatcher on a real
// encrypted database: the record's keys, the limits, the tree rules and the wire errors.
#include "plan_action/plan_action_factory.h"

#include <gtest/gtest.h>

using namespace varelix;
using namespace varelix::testing;
using nlohmann::json;

namespace {

// Tests compare this whole object, so an extra or missing member in the error fails them too, not
// only a different text.
json not_found(std::string const& message) { return {{"kind", "NotFound"}, {"message", message}}; }
json invalid(std::string const& message) { return {{"kind", "InvalidInput"}, {"message", message}}; }

// Reads a column straight from the table, past the commands, so it also sees trashed rows. The
// column name is joined into the SQL because names cannot be bound as parameters; callers pass
// literals, and the id is bound. A missing value makes the call throw.
int64_t stored_int(SessionFixture& s, std::string const& column, std::string const& id) {
    auto conn = s.conn();
    return conn.query_one("SELECT " + column + " FROM actions WHERE id = :id", {{":id", id}})->get<int64_t>(0).value();
}

} // namespace

TEST(PlanActions, CreateAnswersTheTwelveKeysAndReadGivesTheSameRecord) {
    SessionFixture s;
    // Only the outer blanks go: the double space inside the title survives. A negative due date is
    // accepted and kept.
    auto created = make_action(s, {.title = "  Rédiger  le plan \t", .status = "done", .due_date = -5});
    // Compared as a list, so the order of the keys is part of the contract.
    EXPECT_EQ(keys_of(created), (std::vector<std::string>{"id", "tenant_id", "parent_id", "title", "description",
                                                          "status", "priority", "due_date", "depth", "created_at",
                                                          "updated_at", "completed_at"}));
    EXPECT_EQ(created["title"], "Rédiger  le plan");
    EXPECT_EQ(created["status"], "done");
    EXPECT_EQ(created["priority"], "medium");
    EXPECT_EQ(created["due_date"], -5);
    EXPECT_TRUE(created["completed_at"].is_null()); // done at creation stamps nothing
    EXPECT_EQ(created["tenant_id"], to_hex(s.tenant_id()));
    // Creation uses one timestamp for both fields.
    EXPECT_EQ(created["created_at"], created["updated_at"]);
    EXPECT_EQ(s.ok("cmd_plan_action_read_action", {{"id", created["id"]}}), created);

    auto conn = s.conn();
    // The device id is stored with the row but is not among the answered keys, so it has to be
    // read from the table.
    auto device = conn.query_one("SELECT device_id FROM actions WHERE id = :id", {{":id", created["id"].get<std::string>()}});
    EXPECT_EQ(device->get<std::string>(0).value(), conn.device_id().value());
}

TEST(PlanActions, TextLimitsCountBytesAfterTrimmingOnCreateAndUpdate) {
    SessionFixture s;
    std::string id = make_action_id(s);
    std::string const three_bytes = "\u20ac"; // €
    // 167 signs of three bytes make 501 bytes. A limit that counted characters would let this
    // title through.
    std::string title_167_chars;
    for (int i = 0; i < 167; ++i)
        title_167_chars += three_bytes;
    struct Case {
        json fields;
        json error; // null: accepted
    };
    // The title is trimmed first and then counted, so 500 letters with four spaces around them
    // pass. The description is counted as sent: 49999 letters and two spaces make 50001 bytes and
    // are refused.
    Case const cases[] = {
        {{{"title", " \t\n\u00a0"}}, invalid("title must not be empty")},
        {{{"title", std::string(500, 'a')}}, nullptr},
        {{{"title", "  " + std::string(500, 'a') + "  "}}, nullptr},
        {{{"title", std::string(501, 'a')}}, invalid("title too long (max 500)")},
        {{{"title", title_167_chars}}, invalid("title too long (max 500)")},
        {{{"title", "Ok"}, {"description", std::string(50000, 'd')}}, nullptr},
        {{{"title", "Ok"}, {"description", " " + std::string(49999, 'd') + " "}},
         invalid("description too long (max 50000)")},
        {{{"title", "Ok"}, {"description", std::string(50001, 'd')}}, invalid("description too long (max 50000)")},
    };
    for (auto const& c : cases) {
        // Uses call, which returns either outcome, because the same loop covers accepted and
        // refused input. Each case goes through both create and update, so the two commands cannot
        // drift apart in their limits.
        auto created = s.call("cmd_plan_action_create_action", {{"input", c.fields}});
        auto updated = s.call("cmd_plan_action_update_action", {{"id", id}, {"patch", c.fields}});
        if (c.error.is_null()) {
            EXPECT_TRUE(created.ok && updated.ok) << c.fields.dump().substr(0, 60);
        } else {
            EXPECT_EQ(created.value, c.error) << c.fields.dump().substr(0, 60);
            EXPECT_EQ(updated.value, c.error) << c.fields.dump().substr(0, 60);
        }
    }
    // Text checks come before the parent and the action are looked up.
    EXPECT_EQ(s.error("cmd_plan_action_create_action", {{"input", {{"title", " "}, {"parent_id", "absent"}}}}),
              invalid("title must not be empty"));
    // An action that does not exist still gets the title error, because the patch is checked
    // before any lookup.
    EXPECT_EQ(s.error("cmd_plan_action_update_action", {{"id", "absent"}, {"patch", {{"title", ""}}}}),
              invalid("title must not be empty"));
}

// Depth counts from 0 at the root, so the deepest allowed action has depth 2 and cannot be a
// parent.
TEST(PlanActions, TheTreeHasThreeLevelsAndMaxDepthHasNoMessage) {
    SessionFixture s;
    std::string root = make_action_id(s, {.title = "Projet"});
    auto child = make_action(s, {.title = "Étape", .parent_id = root});
    EXPECT_EQ(child["depth"], 1);
    EXPECT_EQ(child["parent_id"], root);
    auto grandchild = make_action(s, {.title = "Tâche", .parent_id = child["id"]});
    EXPECT_EQ(grandchild["depth"], 2);
    // Taken as raw text, because the check is that this error carries its kind and no message
    // member at all.
    auto refused = s.error_text("cmd_plan_action_create_action",
                                {{"input", {{"title", "Trop bas"}, {"parent_id", grandchild["id"]}}}});
    EXPECT_EQ(refused, R"({"kind":"MaxDepthExceeded"})");
    // The input's depth plays no part.
    EXPECT_EQ(s.ok("cmd_plan_action_create_action", {{"input", {{"title", "Racine"}, {"depth", 2}}}})["depth"], 0);
}

// Every id that cannot be used gets the same kind of answer, so a caller cannot tell a trashed
// action from one owned by another tenant. The wording differs only by role: "action" for the
// target, "parent action" for the parent.
TEST(PlanActions, AbsentTrashedAndForeignIdsAreNotFoundWithTheCallersWording) {
    SessionFixture s;
    std::string trashed = make_action_id(s);
    s.ok("cmd_plan_action_delete_action", {{"id", trashed}});
    // Logs in as another tenant just long enough to create an action there, then goes back.
    s.login_as(uuid_v7_at(1));
    std::string foreign = make_action_id(s);
    s.login_as(s.tenant_id());
    std::string live = make_action_id(s);

    // The third id is a live one with a space in front. It must fail, since ids are matched
    // exactly and not trimmed as titles are.
    for (std::string const& id : {trashed, foreign, std::string(" ") + live, std::string("jamais")}) {
        EXPECT_EQ(s.error("cmd_plan_action_read_action", {{"id", id}}), not_found("action " + id));
        EXPECT_EQ(s.error("cmd_plan_action_update_action", {{"id", id}, {"patch", json::object()}}),
                  not_found("action " + id));
        EXPECT_EQ(s.error("cmd_plan_action_delete_action", {{"id", id}}), not_found("action " + id));
        EXPECT_EQ(s.error("cmd_plan_action_create_action", {{"input", {{"title", "x"}, {"parent_id", id}}}}),
                  not_found("parent action " + id));
        // The target is live here, so the error can only be about the parent.
        EXPECT_EQ(s.error("cmd_plan_action_update_action", {{"id", live}, {"patch", {{"parent_id", id}}}}),
                  not_found("parent action " + id));
    }
}

TEST(PlanActions, WithoutASessionEveryCommandAnswersSessionRequiredAlone) {
    SessionFixture s;
    s.logout();
    EXPECT_EQ(s.error_text("cmd_plan_action_get_stats"), R"({"kind":"SessionRequired"})");
    EXPECT_EQ(s.error_text("cmd_plan_action_read_action", {{"id", "x"}}), R"({"kind":"SessionRequired"})");
    // Malformed arguments are the shell's plain text, before the session is looked at.
    auto refused = s.error("cmd_plan_action_create_action", {{"input", {{"title", "x"}, {"status", "fini"}}}});
    // Argument errors arrive as a plain string, unlike the objects with a kind that the commands
    // answer themselves.
    EXPECT_TRUE(refused.is_string());
}

// A repeated request id answers the record of the first call and creates nothing, so a client can
// send a create again without doubling it.
TEST(PlanActions, CreateWithTheSameRequestIdCreatesOnce) {
    SessionFixture s;
    json input = {{"title", "Une fois"}};
    auto first = s.ok("cmd_plan_action_create_action", {{"input", input}, {"requestId", "req-1"}});
    EXPECT_EQ(s.ok("cmd_plan_action_create_action", {{"input", input}, {"requestId", "req-1"}}), first);
    s.ok("cmd_plan_action_create_action", {{"input", input}, {"requestId", "a b"}});
    // The id contains a space, and this second call does create another action: such an id gives
    // no protection against repeats.
    s.ok("cmd_plan_action_create_action", {{"input", input}, {"requestId", "a b"}});
    // A refused create does not use up its request id, so the corrected call with the same id goes
    // through.
    s.error("cmd_plan_action_create_action", {{"input", {{"title", ""}}}, {"requestId", "req-2"}});
    s.ok("cmd_plan_action_create_action", {{"input", input}, {"requestId", "req-2"}});
    // One action for req-1, two for "a b" and one for req-2 make 4.
    EXPECT_EQ(s.ok("cmd_plan_action_list_actions", {{"request", json::object()}})["actions"].size(), 4u);
}

TEST(PlanActions, UpdateLeavesClearsAndSetsEachField) {
    SessionFixture s;
    std::string root = make_action_id(s, {.title = "Projet"});
    // Every optional field starts with a value, so that leaving it alone and clearing it give
    // different results below.
    auto action = make_action(s, {.title = "Avant", .parent_id = root, .priority = "high", .due_date = 10,
                                  .description = "texte"});
    std::string id = action["id"];

    // A null title or status means "leave as is", since neither can be empty. "dueDate" is not a
    // known spelling and is ignored, and depth cannot be set by hand because it follows from the
    // parent.
    auto same = s.ok("cmd_plan_action_update_action",
                     {{"id", id}, {"patch", {{"title", nullptr}, {"status", nullptr}, {"dueDate", 99}, {"depth", 2}}}});
    for (auto const* key : {"title", "status", "priority", "due_date", "description", "parent_id", "depth"})
        EXPECT_EQ(same[key], action[key]) << key;
    // Greater or equal, because both writes may fall within the same clock tick.
    EXPECT_GE(same["updated_at"].get<int64_t>(), action["updated_at"].get<int64_t>());
    EXPECT_EQ(stored_int(s, "updated_at", id), same["updated_at"].get<int64_t>());

    // Null clears the description, the due date and the parent, unlike the title and status above.
    // Leaving a member out is therefore the only way to keep one of these three.
    auto changed = s.ok("cmd_plan_action_update_action",
                        {{"id", id},
                         {"patch",
                          {{"title", "  Après "}, {"description", nullptr}, {"status", "done"}, {"due_date", nullptr},
                           {"completed_at", 77}, {"parent_id", nullptr}}}});
    EXPECT_EQ(changed["title"], "Après");
    EXPECT_TRUE(changed["description"].is_null());
    EXPECT_TRUE(changed["due_date"].is_null());
    EXPECT_TRUE(changed["parent_id"].is_null());
    // Set because the patch says so, not because the status became done.
    EXPECT_EQ(changed["completed_at"], 77);
    // Clearing the parent makes the action a root, so its depth falls from 1 to 0.
    EXPECT_EQ(changed["depth"], 0);
    EXPECT_EQ(s.ok("cmd_plan_action_read_action", {{"id", id}}), changed);

    auto reopened = s.ok("cmd_plan_action_update_action", {{"id", id}, {"patch", {{"status", "todo"}}}});
    EXPECT_EQ(reopened["completed_at"], 77); // a status change has no side effect
}

TEST(PlanActions, MovingAnActionKeepsTheTreeATreeOfThreeLevels) {
    SessionFixture s;
    // A, B and C form a full chain with depths 0, 1 and 2. "Autre" and its child are a second tree
    // to move things into.
    std::string a = make_action_id(s, {.title = "A"});
    std::string b = make_action_id(s, {.title = "B", .parent_id = a});
    std::string c = make_action_id(s, {.title = "C", .parent_id = b});
    std::string other = make_action_id(s, {.title = "Autre"});
    std::string other_child = make_action_id(s, {.title = "Autre enfant", .parent_id = other});

    // Tries to give an action a new parent and returns the error, for moves that must be refused.
    auto cycle = [&](std::string const& id, std::string const& parent) {
        return s.error("cmd_plan_action_update_action", {{"id", id}, {"patch", {{"parent_id", parent}}}});
    };
    EXPECT_EQ(cycle(a, a), invalid("parent action " + a + " is the action itself or one of its descendants"));
    // C is at depth 2, so this move would break the depth limit as well. The answer names the
    // cycle, which shows that it is checked first.
    EXPECT_EQ(cycle(a, c), invalid("parent action " + c + " is the action itself or one of its descendants"));
    // A (two levels below it) cannot go under a root's child: C would land on a fourth level.
    EXPECT_EQ(s.error_text("cmd_plan_action_update_action", {{"id", a}, {"patch", {{"parent_id", other}}}}),
              R"({"kind":"MaxDepthExceeded"})");
    // Under "Autre", A would be at 1, B at 2 and C at 3, one level too deep. The limit applies to
    // the deepest descendant, not just to the action moved, and the refusal leaves the stored
    // depths alone.
    EXPECT_EQ(stored_int(s, "depth", c), 2);

    // B and its child move under another root's child: B at 2 would push C to 3.
    EXPECT_EQ(s.error_text("cmd_plan_action_update_action", {{"id", b}, {"patch", {{"parent_id", other_child}}}}),
              R"({"kind":"MaxDepthExceeded"})");
    // Under the other root, B stays at 1 and C at 2; made a root, B is 0 and C 1.
    EXPECT_EQ(s.ok("cmd_plan_action_update_action", {{"id", b}, {"patch", {{"parent_id", other}}}})["depth"], 1);
    // B leaves its parent and becomes a root, which must also lift everything below it.
    EXPECT_EQ(s.ok("cmd_plan_action_update_action", {{"id", b}, {"patch", {{"parent_id", nullptr}}}})["depth"], 0);
    // C was not named in the move. Its depth changes only because the whole subtree is recomputed.
    EXPECT_EQ(s.ok("cmd_plan_action_read_action", {{"id", c}})["depth"], 1);
    // Now C has room for a child again.
    EXPECT_EQ(make_action(s, {.title = "D", .parent_id = c})["depth"], 2);
}

TEST(PlanActions, DeleteTrashesDetachesLiveChildrenAndRecomputesTheirDepths) {
    SessionFixture s;
    std::string root = make_action_id(s, {.title = "Projet"});
    std::string kept_child = make_action_id(s, {.title = "Enfant", .parent_id = root});
    std::string grandchild = make_action_id(s, {.title = "Petit-enfant", .parent_id = kept_child});
    // Trashed before its parent is, to show that deleting the parent detaches live children only.
    std::string trashed_child = make_action_id(s, {.title = "Jeté", .parent_id = root});
    s.ok("cmd_plan_action_delete_action", {{"id", trashed_child}});
    s.ok("cmd_plan_action_add_tag", {{"actionId", root}, {"tag", "garde"}});

    EXPECT_TRUE(s.ok("cmd_plan_action_delete_action", {{"id", root}}).is_null());
    // Read through a direct connection, because the commands no longer answer for a trashed
    // action.
    auto conn = s.conn();
    auto row = conn.query_one("SELECT deleted_at, updated_at FROM actions WHERE id = :id", {{":id", root}});
    // One timestamp serves the whole delete: the row's deletion time, its modification time and,
    // further down, that of the detached child.
    int64_t const t = row->get<int64_t>(0).value();
    EXPECT_EQ(row->get<int64_t>(1).value(), t);

    // The live child is not trashed with its parent; it becomes a root.
    auto child = s.ok("cmd_plan_action_read_action", {{"id", kept_child}});
    EXPECT_TRUE(child["parent_id"].is_null());
    EXPECT_EQ(child["depth"], 0);
    EXPECT_EQ(child["updated_at"], t);
    // Two levels below the deleted root before, now one below its own parent. The depths are
    // corrected through the whole subtree, not only for direct children.
    EXPECT_EQ(s.ok("cmd_plan_action_read_action", {{"id", grandchild}})["depth"], 1);
    // The trashed child still names its parent; the tag row stays.
    auto parent_of_trashed =
        conn.query_one("SELECT parent_id FROM actions WHERE id = :id", {{":id", trashed_child}})->get<std::string>(0);
    EXPECT_EQ(parent_of_trashed.value(), root);
    EXPECT_EQ(conn.query_one("SELECT count(*) FROM action_tags WHERE action_id = :id", {{":id", root}})
                  ->get<int64_t>(0)
                  .value(),
              1);
    // The detached subtree takes a third level again.
    EXPECT_EQ(make_action(s, {.title = "Nouveau", .parent_id = grandchild})["depth"], 2);
    // A second delete finds no live row, so repeating the command is an error and not a quiet
    // success.
    EXPECT_EQ(s.error("cmd_plan_action_delete_action", {{"id", root}}), not_found("action " + root));
}

TEST(PlanActions, ATrashedActionIsGoneFromEveryCommand) {
    SessionFixture s;
    std::string id = make_action_id(s);
    s.ok("cmd_plan_action_delete_action", {{"id", id}});
    // The tag and metadata commands add this suffix to the message, while read, update and delete
    // answer with the id alone.
    auto guarded = not_found("action " + id + " (cross-tenant or absent)");
    EXPECT_EQ(s.error("cmd_plan_action_list_tags_for_action", {{"actionId", id}}), guarded);
    EXPECT_EQ(s.error("cmd_plan_action_read_project_metadata", {{"actionId", id}}), guarded);
    // Statistics leave trashed actions out, as the list does.
    EXPECT_EQ(s.ok("cmd_plan_action_get_stats")["total"], 0);
    EXPECT_TRUE(s.ok("cmd_plan_action_list_actions", {{"request", json::object()}})["actions"].empty());
}

TEST(PlanActions, ADeleteOrAMoveThatFailsHalfwayWritesNothing) {
    SessionFixture s;
    std::string root = make_action_id(s, {.title = "Projet"});
    std::string child = make_action_id(s, {.title = "Enfant", .parent_id = root});
    std::string grandchild = make_action_id(s, {.title = "Petit-enfant", .parent_id = child});
    // Kept whole, so that the final comparison covers every field, updated_at included.
    auto before = s.ok("cmd_plan_action_read_action", {{"id", grandchild}});
    {
        // The last statement of each write (detaching the children; rewriting the subtree's
        // depths) is made to fail.
        auto conn = s.conn();
        // Fires only when a depth changes or the parent becomes null, so the earlier statements of
        // each write go through. In SQLite, RAISE(ABORT) undoes only the failing statement; what
        // was written before it goes away only if the command rolls back its transaction.
        ASSERT_TRUE(conn.execute("CREATE TRIGGER fail_late BEFORE UPDATE OF parent_id, depth ON actions"
                                 " WHEN NEW.depth <> OLD.depth OR NEW.parent_id IS NULL"
                                 " BEGIN SELECT RAISE(ABORT, 'refused late'); END")
                        .has_value());
    }
    auto deleted = s.error("cmd_plan_action_delete_action", {{"id", root}});
    EXPECT_EQ(deleted, json({{"kind", "DatabaseError"}, {"message", "refused late"}}));
    // Reading succeeds only for a live action, so this shows that the deletion mark was undone
    // along with the rest.
    EXPECT_EQ(s.ok("cmd_plan_action_read_action", {{"id", root}})["title"], "Projet");

    // Moving the grandchild up under the root: its row is written, then its depth is refused.
    auto moved = s.error("cmd_plan_action_update_action", {{"id", grandchild}, {"patch", {{"parent_id", root}}}});
    EXPECT_EQ(moved, json({{"kind", "DatabaseError"}, {"message", "refused late"}}));
    // The parent must be the old one again. A half-written move would leave the action under the
    // root with the depth of its former place.
    EXPECT_EQ(s.ok("cmd_plan_action_read_action", {{"id", grandchild}}), before);
}
