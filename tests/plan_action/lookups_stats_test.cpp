// The lookups across actions (sources by action, counts by artefact id or indexed path,
// actions of one artefact) and the statistics, on the tenant's live actions only.
#include "plan_action/plan_action_factory.h"

#include "core/time.h"
#include "plan_action/stats.h"

#include <gtest/gtest.h>

using namespace varelix;
using namespace varelix::testing;
using namespace varelix::plan_action;
using nlohmann::json;

namespace {

// One index disk of the tenant and an index row with this path; its id in the hex form
// anchors use.
std::string index_row(SessionFixture& s, Uuid const& tenant, std::string const& table, std::string const& path,
                      std::string const& state = "active") {
    auto conn = s.conn();
    // A new disk for each call, with its own id as root path, so that no two disks share a root.
    Uuid disk = new_uuid_v7();
    EXPECT_TRUE(conn.execute("INSERT INTO foldane_disks (id, tenant_id, label, root_path, kind, last_seen, created_at)"
                             " VALUES (:id, :tenant_id, 'd', :root, 'local', 0, 0)",
                             {{":id", disk}, {":tenant_id", tenant}, {":root", to_hex(disk)}})
                    .has_value());
    Uuid id = new_uuid_v7();
    // Any table name other than foldane_files takes the folder branch, whose statement has no
    // state column; the state argument then has no effect.
    std::string sql = table == "foldane_files"
                          ? "INSERT INTO foldane_files (id, tenant_id, disk_id, canonical_path, name, size, mtime,"
                            " state, created_at) VALUES (:id, :tenant_id, :disk, :path, 'n', 0, 0, :state, 0)"
                          : "INSERT INTO foldane_folders (id, tenant_id, disk_id, canonical_path, created_at)"
                            " VALUES (:id, :tenant_id, :disk, :path, 0)";
    db::Params params{{":id", id}, {":tenant_id", tenant}, {":disk", disk}, {":path", path}};
    // Added for files only, because the folder statement has no :state placeholder to bind.
    if (table == "foldane_files")
        params.push_back({":state", state});
    EXPECT_TRUE(conn.execute(sql, params).has_value());
    return to_hex(id);
}

void anchor(SessionFixture& s, std::string const& action, std::string const& type, std::string const& id) {
    s.ok("cmd_plan_action_add_source", {{"source", source_record(action, type, id)}});
}

} // namespace

// Sets up one anchor for each way of dropping out or staying in, then asks the three lookups about
// the same data.
TEST(PlanActionLookups, SourcesAndCountsCoverLiveAnchorsOfLiveActionsOnly) {
    SessionFixture s;
    std::string a = make_action_id(s, {.title = "A"});
    std::string b = make_action_id(s, {.title = "B"});
    std::string trashed = make_action_id(s, {.title = "Jeté"});
    anchor(s, a, "scriva_doc", "doc-1");
    anchor(s, a, "notella_note", "note-1");
    anchor(s, b, "scriva_doc", "doc-1");
    anchor(s, b, "scriva_doc", "doc-2");
    // A third anchor on doc-1, whose action is trashed next; the count for doc-1 must therefore be
    // 2, not 3.
    anchor(s, trashed, "scriva_doc", "doc-1");
    s.ok("cmd_plan_action_delete_action", {{"id", trashed}});
    // Removing and flagging differ: the removed doc-2 anchor counts 0 from here on, while the
    // flagged note-1 anchor still counts 1.
    s.ok("cmd_plan_action_remove_source", {{"actionId", b}, {"sourceType", "scriva_doc"}, {"sourceId", "doc-2"}});
    s.ok("cmd_plan_action_mark_source_removed", {{"actionId", a}, {"sourceType", "notella_note"}, {"sourceId", "note-1"}});

    // Each requested id gets a key even when it has nothing to show. The repeated id collapses, so
    // four ids give three keys, and trashed or unknown ids get an empty list instead of an error.
    auto by_action = s.ok("cmd_plan_action_list_sources_for_actions", {{"actionIds", {a, a, trashed, "jamais"}}});
    EXPECT_EQ(by_action.size(), 3u);
    EXPECT_EQ(by_action[a].size(), 2u); // the flagged anchor is still listed
    EXPECT_TRUE(by_action[trashed].empty());
    EXPECT_TRUE(by_action["jamais"].empty());
    EXPECT_EQ(s.ok("cmd_plan_action_list_sources_for_actions", {{"actionIds", json::array()}}), json::object());

    // Converting to plain json sorts the keys, so the comparison ignores the order in which the
    // command answers. Ids without any anchor are reported as 0, not left out.
    EXPECT_EQ(json(s.ok("cmd_plan_action_count_by_sources",
                        {{"sourceType", "scriva_doc"}, {"sourceIds", {"doc-1", "doc-2", "doc-3"}}})),
              json({{"doc-1", 2}, {"doc-2", 0}, {"doc-3", 0}}));
    EXPECT_EQ(json(s.ok("cmd_plan_action_count_by_sources", {{"sourceType", "notella_note"}, {"sourceIds", {"note-1"}}})),
              json({{"note-1", 1}}));

    auto by_source = s.ok("cmd_plan_action_list_actions_by_source", {{"sourceType", "scriva_doc"}, {"sourceId", "doc-1"}});
    ASSERT_EQ(by_source.size(), 2u);
    // Most recently updated first; equality is allowed because both actions can be created within
    // the same millisecond.
    EXPECT_GE(by_source[0]["updated_at"].get<int64_t>(), by_source[1]["updated_at"].get<int64_t>());
    EXPECT_EQ(s.error("cmd_plan_action_list_actions_by_source", {{"sourceType", "scriva_doc"}, {"sourceId", ""}}),
              json({{"kind", "InvalidInput"}, {"message", "source_type and source_id must not be empty"}}));

    // Another tenant sees none of it.
    s.login_as(uuid_v7_at(3));
    EXPECT_EQ(json(s.ok("cmd_plan_action_count_by_sources", {{"sourceType", "scriva_doc"}, {"sourceIds", {"doc-1"}}})),
              json({{"doc-1", 0}}));
    EXPECT_TRUE(s.ok("cmd_plan_action_list_sources_for_actions", {{"actionIds", {a}}})[a].empty());
}

// A path is resolved to an index row, and that row's id is matched with the anchors. The four file
// paths differ only in the state, owner or existence of that row.
TEST(PlanActionLookups, PathCountsGoThroughTheTenantsActiveIndexRows) {
    SessionFixture s;
    std::string action = make_action_id(s);
    std::string file = index_row(s, s.tenant_id(), "foldane_files", "/d/rapport.pdf");
    std::string orphan = index_row(s, s.tenant_id(), "foldane_files", "/d/perdu.pdf", "orphan");
    std::string folder = index_row(s, s.tenant_id(), "foldane_folders", "/d/Projets");
    // The index row belongs to another tenant, but the anchor made below is on this tenant's
    // action. The count must still be 0, so the tenant has to be checked on the index row too.
    std::string foreign = index_row(s, uuid_v7_at(4), "foldane_files", "/d/autre.pdf");
    anchor(s, action, "foldane_file", file);
    anchor(s, action, "foldane_file", orphan);
    anchor(s, action, "foldane_folder", folder);
    anchor(s, action, "foldane_file", foreign);

    auto files = s.ok("cmd_plan_action_count_by_source_paths",
                      {{"sourceType", "foldane_file"},
                       {"canonicalPaths", {"/d/rapport.pdf", "/d/perdu.pdf", "/d/autre.pdf", "/d/rien"}}});
    EXPECT_EQ(json(files), json({{"/d/rapport.pdf", 1}, {"/d/perdu.pdf", 0}, {"/d/autre.pdf", 0}, {"/d/rien", 0}}));
    EXPECT_EQ(json(s.ok("cmd_plan_action_count_by_source_paths",
                        {{"sourceType", "foldane_folder"}, {"canonicalPaths", {"/d/Projets"}}})),
              json({{"/d/Projets", 1}}));
    // The type is matched exactly: in capitals it finds nothing and answers 0 rather than an
    // error.
    EXPECT_EQ(json(s.ok("cmd_plan_action_count_by_source_paths",
                        {{"sourceType", "FOLDANE_FILE"}, {"canonicalPaths", {"/d/rapport.pdf"}}})),
              json({{"/d/rapport.pdf", 0}}));
    // With no paths the answer is an empty object before the type is checked; the same type with
    // one path is refused.
    EXPECT_EQ(s.ok("cmd_plan_action_count_by_source_paths", {{"sourceType", ""}, {"canonicalPaths", json::array()}}),
              json::object());
    EXPECT_EQ(s.error("cmd_plan_action_count_by_source_paths", {{"sourceType", ""}, {"canonicalPaths", {"/d"}}}),
              json({{"kind", "InvalidInput"}, {"message", "source_type must not be empty"}}));
}

TEST(PlanActionStats, CountsByStatusPriorityDueWindowAndRoots) {
    SessionFixture s;
    auto empty = s.ok("cmd_plan_action_get_stats");
    // Comparing the dumped text fixes the key order as well, and requires statuses and priorities
    // with no actions to appear as 0.
    EXPECT_EQ(empty.dump(),
              R"({"by_status":{"todo":0,"in_progress":0,"waiting":0,"done":0,"cancelled":0},)"
              R"("by_priority":{"critical":0,"high":0,"medium":0,"low":0},)"
              R"("overdue":0,"due_this_week":0,"orphan_count":0,"total":0})");

    // Due dates far enough from now that the call's own clock reading cannot cross them.
    int64_t const now = now_ms();
    // One hour in milliseconds, used as the margin on either side of now and of the seven-day
    // limit, 604'800'000 ms.
    int64_t const hour = 3'600'000;
    std::string root = make_action_id(s, {.title = "Projet", .priority = "critical"});
    // The only action with a parent, and therefore the only live one missing from orphan_count.
    make_action_id(s, {.title = "En retard", .parent_id = root, .due_date = now - hour});
    make_action_id(s, {.title = "Semaine", .status = "in_progress", .due_date = now + hour});
    make_action_id(s, {.title = "Fin de semaine", .due_date = now + 604'800'000 - hour});
    make_action_id(s, {.title = "Plus tard", .priority = "low", .due_date = now + 604'800'000 + hour});
    // Past its date but done, so it adds to the total and to by_status and not to overdue.
    make_action_id(s, {.title = "Fait", .status = "done", .due_date = now - hour});
    std::string trashed = make_action_id(s, {.title = "Jeté", .due_date = now - hour});
    s.ok("cmd_plan_action_delete_action", {{"id", trashed}});

    auto stats = s.ok("cmd_plan_action_get_stats");
    // Six live actions: the root, its child and four others. The trashed one is counted nowhere.
    EXPECT_EQ(stats["total"], 6);
    EXPECT_EQ(stats["by_status"]["todo"], 4);
    EXPECT_EQ(stats["by_status"]["in_progress"], 1);
    EXPECT_EQ(stats["by_status"]["done"], 1);
    EXPECT_EQ(stats["by_priority"]["critical"], 1);
    EXPECT_EQ(stats["by_priority"]["medium"], 4);
    EXPECT_EQ(stats["by_priority"]["low"], 1);
    EXPECT_EQ(stats["overdue"], 1);
    // Now plus one hour and the week's end minus one hour fall inside; the week's end plus one
    // hour does not.
    EXPECT_EQ(stats["due_this_week"], 2);
    EXPECT_EQ(stats["orphan_count"], 5);
}

// Calls the function directly because the command reads the clock itself, and a boundary one
// millisecond wide needs a fixed time.
TEST(PlanActionStats, OverdueIsStrictlyBeforeNowAndTheWeekIncludesBothEnds) {
    SessionFixture s;
    int64_t const t = 1'000'000'000'000;
    // In order these are overdue, due this week, due this week, and neither. The last still counts
    // in the total, which is why it is 4 while the two windows add up to 3.
    for (int64_t due : {t - 1, t, t + week_ms, t + week_ms + 1})
        make_action_id(s, {.due_date = due});
    auto conn = s.conn();
    auto stats = get_action_stats(conn, t);
    ASSERT_TRUE(stats.has_value());
    EXPECT_EQ(stats->overdue, 1u);
    EXPECT_EQ(stats->due_this_week, 2u);
    EXPECT_EQ(stats->total, 4u);
}
