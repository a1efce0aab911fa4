// The keyset listing against a plain sorted list: a few hundred actions with many ties on
// every sort key, paged through in each order and under each filter at several page sizes;
// every page sequence must equal the sorted, filtered list (no row repeated or skipped).
#include "plan_action/plan_action_factory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

using namespace varelix;
using namespace varelix::testing;
using nlohmann::json;

namespace {

// Keeps an in-memory copy of what the action table should hold and demands that the listing
// command return the same ids in the same order. The fixture creates actions through commands,
// overwrites their sort keys with SQL and keeps one Row per live action. That copy is filtered and
// sorted here, the listing is walked cursor by cursor, and the two id lists are compared. Two
// smaller tests cover page limits and malformed cursors with a few default actions. A change to
// the listing's order or filters must be mirrored in the reference sort and the keep predicates.
struct Row {
    std::string id;
    std::string status;
    std::string priority;
    // Empty when the action has no due date; such a row is listed under three of the sorts but
    // left out of due_date_asc.
    std::optional<int64_t> due;
    int64_t created = 0;
    int64_t updated = 0;
    std::optional<std::string> parent;
    std::set<std::string> tags;
    // True when the action has the source scriva_doc / doc-1, the pair the source filter asks for.
    bool anchored = false;
};

std::vector<std::string> const statuses{"todo", "in_progress", "waiting", "done", "cancelled"};
// The position here is the sort rank, critical 0 to low 3, so reordering this list changes the
// expected order of priority_desc.
std::vector<std::string> const priorities{"critical", "high", "medium", "low"};

int rank(std::string const& priority) {
    return static_cast<int>(std::ranges::find(priorities, priority) - priorities.begin());
}

// 300 live actions (and a few trashed ones) whose keys repeat: 13 created times, 7 updated
// times, 9 due dates and some without, 4 roots as parents, two tags and one anchor.
std::vector<Row> make_fixture(SessionFixture& s) {
    std::vector<std::string> roots;
    for (int r = 0; r < 4; ++r)
        roots.push_back(make_action_id(s, {.title = "Projet " + std::to_string(r)}));
    std::vector<Row> rows;
    auto conn = s.conn();
    for (int i = 0; i < 300; ++i) {
        // The keys derive from i alone, so a failure repeats. For i = 6 the parent is roots[2],
        // the status in_progress, the priority high, the due date 3000, and both times are 600.
        Row row;
        if (i % 3 == 0)
            row.parent = roots[i % 4];
        row.id = make_action_id(s, {.title = "Action " + std::to_string(i), .parent_id = row.parent});
        row.status = statuses[i % 5];
        // Five neighbours share a priority while their status cycles, so 20 consecutive values of
        // i cover each status and priority pair once.
        row.priority = priorities[(i / 5) % 4];
        // Due dates run from -3000 to 5000, so negative and zero values are sorted and paged as
        // well.
        if (i % 4 != 0)
            row.due = 1000 * (i % 9) - 3000;
        row.created = 100 * (i % 13);
        row.updated = 100 * (i % 7);
        // Plain SQL sets the two timestamps to chosen small values; this is what produces the ties
        // that the cursor has to break by id.
        auto changed = conn.execute("UPDATE actions SET status = :status, priority = :priority, due_date = :due,"
                                    " created_at = :created, updated_at = :updated WHERE id = :id",
                                    {{":status", row.status}, {":priority", row.priority}, {":due", row.due},
                                     {":created", row.created}, {":updated", row.updated}, {":id", row.id}});
        EXPECT_EQ(changed.value(), 1);
        // The two tag conditions overlap at multiples of 35, and an action with both tags must
        // still be listed once under the tags filter.
        if (i % 5 == 0)
            row.tags.insert("urgent");
        if (i % 7 == 0)
            row.tags.insert("maison");
        for (auto const& tag : row.tags)
            s.ok("cmd_plan_action_add_tag", {{"actionId", row.id}, {"tag", tag}});
        if (i % 11 == 0) {
            s.ok("cmd_plan_action_add_source", {{"source", source_record(row.id, "scriva_doc", "doc-1")}});
            row.anchored = true;
        }
        // Trashed only after its tags and source are attached, so the tag and source filters must
        // skip it too. This hits 14 values of i, leaving 286 rows, or 290 with the roots.
        if (i % 23 == 0) {
            s.ok("cmd_plan_action_delete_action", {{"id", row.id}});
            continue;
        }
        rows.push_back(std::move(row));
    }
    // The roots, read back as they are now, belong to the list too.
    for (auto const& root : roots) {
        // The roots were created without status or priority and never overwritten, so their keys
        // come from the back end and have to be read rather than computed.
        auto action = s.ok("cmd_plan_action_read_action", {{"id", root}});
        Row row;
        row.id = root;
        row.status = action["status"];
        row.priority = action["priority"];
        row.created = action["created_at"];
        row.updated = action["updated_at"];
        rows.push_back(std::move(row));
    }
    return rows;
}

// Takes the rows by value because it erases and sorts its own copy; the caller reuses the same
// rows for the next order and filter.
std::vector<std::string> expected_ids(std::vector<Row> rows, std::string const& sort,
                                      std::function<bool(Row const&)> const& keep) {
    std::erase_if(rows, [&](Row const& r) { return !keep(r) || (sort == "due_date_asc" && !r.due); });
    std::ranges::sort(rows, [&](Row const& a, Row const& b) {
        // Despite the name, the rank ascends: critical (0) comes before low (3).
        if (sort == "priority_desc" && rank(a.priority) != rank(b.priority))
            return rank(a.priority) < rank(b.priority);
        // Both dates are present here, because the erase above dropped undated rows for this sort.
        if (sort == "due_date_asc" && *a.due != *b.due)
            return *a.due < *b.due;
        if (sort == "created_at_desc" && a.created != b.created)
            return a.created > b.created;
        if (sort == "updated_at_desc" && a.updated != b.updated)
            return a.updated > b.updated;
        // Ties go to the smaller id in all four orders, including the descending ones. As ids are
        // unique this gives one possible result, which an unstable sort needs.
        return a.id < b.id;
    });
    std::vector<std::string> ids;
    for (auto const& r : rows)
        ids.push_back(r.id);
    return ids;
}

// Every page of the listing, joined; checks the page sizes and the has_more flags on the way.
std::vector<std::string> paged_ids(SessionFixture& s, json request, size_t limit) {
    std::vector<std::string> ids;
    request["limit"] = limit;
    // Only the cursor changes between rounds; sort, filter and limit are sent again unaltered,
    // since a cursor is refused under another sort.
    while (true) {
        auto page = s.ok("cmd_plan_action_list_actions", {{"request", request}});
        for (auto const& action : page["actions"])
            ids.push_back(action["id"]);
        // The last page may be short, empty or exactly full. With limit 1 and some matches it is
        // full, and must still say there is no more.
        if (!page["has_more"].get<bool>()) {
            EXPECT_TRUE(page["next_cursor"].is_null());
            EXPECT_LE(page["actions"].size(), limit);
            return ids;
        }
        // A page that promises more has to be full; a short one would mean rows were filtered out
        // after the limit was applied.
        EXPECT_EQ(page["actions"].size(), limit);
        request["after"] = page["next_cursor"];
    }
}

} // namespace

TEST(PlanActionListing, EveryOrderAndFilterPagesThroughTheSortedListWithoutRepeatOrGap) {
    SessionFixture s;
    auto const rows = make_fixture(s);
    struct Filter {
        char const* name;
        json filter;
        std::function<bool(Row const&)> keep;
    };
    // The first live child is action 3, as action 0 is trashed, so this is the id of roots[3].
    std::string const project = *std::ranges::find_if(rows, [](Row const& r) { return r.parent.has_value(); })->parent;
    // Each keep predicate restates its JSON filter. Repeated statuses count once, empty arrays and
    // a source type without an id filter nothing, a null parent_id means roots only, and a parent
    // combined with orphan_only matches nothing. Both ends of the due window are exclusive: -1000
    // to 2000 remain.
    std::vector<Filter> const filters{
        {"none", nullptr, [](Row const&) { return true; }},
        {"status", {{"status", {"todo", "waiting", "todo"}}},
         [](Row const& r) { return r.status == "todo" || r.status == "waiting"; }},
        {"priority", {{"priority", {"low"}}, {"status", json::array()}}, [](Row const& r) { return r.priority == "low"; }},
        {"due window", {{"due_date_after", -2000}, {"due_date_before", 3000}},
         [](Row const& r) { return r.due && *r.due > -2000 && *r.due < 3000; }},
        {"roots", {{"parent_id", nullptr}}, [](Row const& r) { return !r.parent; }},
        {"children of", {{"parent_id", project}}, [&](Row const& r) { return r.parent == project; }},
        {"orphans", {{"orphan_only", true}, {"tags", json::array()}}, [](Row const& r) { return !r.parent; }},
        {"tags", {{"tags", {"urgent", "maison"}}}, [](Row const& r) { return !r.tags.empty(); }},
        {"source", {{"source_type", "scriva_doc"}, {"source_id", "doc-1"}}, [](Row const& r) { return r.anchored; }},
        {"half a source", {{"source_type", "scriva_doc"}}, [](Row const&) { return true; }},
        {"contradiction", {{"parent_id", project}, {"orphan_only", true}}, [](Row const&) { return false; }},
    };
    for (std::string sort : {"priority_desc", "due_date_asc", "created_at_desc", "updated_at_desc"})
        for (auto const& f : filters) {
            auto const expected = expected_ids(rows, sort, f.keep);
            // Size 1 puts a page break after each row, inside every run of ties; size 7 breaks at
            // shifting places; size 200 splits the 290 unfiltered rows into 200 and 90.
            for (size_t limit : {1u, 7u, 200u}) {
                if (limit == 1 && f.filter.is_null() && sort != "priority_desc")
                    continue; // one full walk at size 1 is enough
                json request = {{"sort", sort}, {"filter", f.filter}};
                EXPECT_EQ(paged_ids(s, request, limit), expected) << sort << " / " << f.name << " / " << limit;
            }
        }
    // No sort given is priority_desc, and its cursor is accepted when the sort is again left out.
    auto first = s.ok("cmd_plan_action_list_actions", {{"request", {{"limit", 3}}}});
    auto next = s.ok("cmd_plan_action_list_actions", {{"request", {{"limit", 3}, {"after", first["next_cursor"]}}}});
    auto const by_priority = expected_ids(rows, "priority_desc", [](Row const&) { return true; });
    // The first page held indexes 0 to 2, so the second has to start at index 3.
    EXPECT_EQ(next["actions"][0]["id"], by_priority[3]);
}

TEST(PlanActionListing, PageSizeIsClampedAndALastFullPageSaysNoMore) {
    SessionFixture s;
    for (int i = 0; i < 3; ++i)
        make_action_id(s);
    auto page_of = [&](json limit) { return s.ok("cmd_plan_action_list_actions", {{"request", {{"limit", limit}}}}); };
    // A limit of 0 is raised to 1 rather than refused, and a null limit falls back to a default.
    EXPECT_EQ(page_of(0)["actions"].size(), 1u);
    EXPECT_EQ(page_of(nullptr)["actions"].size(), 3u);
    EXPECT_EQ(page_of(4294967295u)["actions"].size(), 3u);
    auto two = page_of(2);
    EXPECT_TRUE(two["has_more"].get<bool>());
    auto rest = s.ok("cmd_plan_action_list_actions", {{"request", {{"limit", 2}, {"after", two["next_cursor"]}}}});
    EXPECT_EQ(rest["actions"].size(), 1u);
    EXPECT_FALSE(rest["has_more"].get<bool>());
    EXPECT_TRUE(rest["next_cursor"].is_null());
    EXPECT_EQ(keys_of(rest), (std::vector<std::string>{"actions", "next_cursor", "has_more"}));
    // These fail while the request is being read, so the error is a plain string, not an object
    // with a kind. 4294967296 is one above the largest accepted limit tried earlier.
    for (json bad : {json(-1), json(2.5), json(4294967296u)})
        EXPECT_TRUE(s.error("cmd_plan_action_list_actions", {{"request", {{"limit", bad}}}}).is_string()) << bad;
    EXPECT_TRUE(s.error("cmd_plan_action_list_actions", {{"request", {{"sort", "title"}}}}).is_string());
    EXPECT_TRUE(s.error("cmd_plan_action_list_actions", {{"request", {{"filter", {{"status", {"fini"}}}}}}}).is_string());
}

TEST(PlanActionListing, UnreadableOrForeignCursorsAreInvalidCursor) {
    SessionFixture s;
    // Two actions are needed so that a page of one leaves a next_cursor to work with.
    make_action_id(s);
    make_action_id(s);
    auto hex = [](std::string const& text) {
        std::string out;
        // Going through unsigned char keeps bytes above 127 as two hex digits instead of a
        // negative number.
        for (unsigned char c : text)
            out += fmt::format("{:02x}", c);
        return out;
    };
    auto created_cursor = s.ok("cmd_plan_action_list_actions",
                               {{"request", {{"limit", 1}, {"sort", "created_at_desc"}}}})["next_cursor"];
    // Hex letters are accepted in either case, so the upper-cased cursor must still lead to the
    // second action.
    std::string upper = created_cursor;
    std::ranges::transform(upper, upper.begin(), ::toupper);
    EXPECT_EQ(s.ok("cmd_plan_action_list_actions",
                   {{"request", {{"limit", 1}, {"sort", "created_at_desc"}, {"after", upper}}}})["actions"]
                  .size(),
              1u);
    struct Case {
        json after;
        json sort;
        std::string message_start;
    };
    // The cases follow the decoding steps: hex, UTF-8, JSON, then the sort comparison. In "0é0"
    // the é takes two bytes, which makes the length even, so the bad character is reported instead
    // of the odd length. The last case leaves the sort out, which means priority_desc and so
    // clashes with a created_at_desc cursor.
    Case const cases[] = {
        {"abc", nullptr, "hex decode: Odd number of digits"},
        {"z0", nullptr, "hex decode: Invalid character 'z' at position 0"},
        {"0é0", nullptr, "hex decode: Invalid character 'é' at position 1"},
        {"ff", nullptr, "utf8 decode: "},
        {"", nullptr, "json decode: "},
        {hex(R"({"sort":"priority_desc","last_sort_value":1})"), nullptr, "json decode: missing field `last_id`"},
        {hex(R"({"sort":"title","last_sort_value":1,"last_id":"x"})"), nullptr, "json decode: unknown variant `title`"},
        {hex(R"({"sort":"priority_desc","last_sort_value":1,"last_id":"x"} x)"), nullptr, "json decode: "},
        {created_cursor, "updated_at_desc", "cursor sort does not match request sort"},
        {created_cursor, nullptr, "cursor sort does not match request sort"},
    };
    for (auto const& c : cases) {
        auto error = s.error("cmd_plan_action_list_actions", {{"request", {{"after", c.after}, {"sort", c.sort}}}});
        EXPECT_EQ(error["kind"], "InvalidCursor") << c.after;
        EXPECT_TRUE(error["message"].get<std::string>().starts_with(c.message_start)) << error.dump();
    }
    // A cursor in array form with a non-integer sort value counts as 0: rank 0 precedes every row.
    auto page = s.ok("cmd_plan_action_list_actions",
                     {{"request", {{"after", hex(R"(["priority_desc","x",""])")}}}});
    EXPECT_EQ(page["actions"].size(), 2u);
}
