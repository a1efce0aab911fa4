// Backlinks and the two-level neighbourhood.
#include "notella/link_graph.h"

#include "notella/note_rules.h"
#include "notella/notella_error.h"
#include "notella/notes.h"
#include "notella/rows.h"

#include <deque>
#include <unordered_set>

namespace varelix::notella {

namespace {

// Two indexed halves rather than one OR, which the planner answers with a scan of every
// link of the tenant: resolved links by target id, dangling ones by folded title.
constexpr std::string_view backlinks_sql =
    "SELECT l.id, l.source_note_id, s.title, l.target_title, l.context, l.created_at "
    "FROM notella_links l JOIN notella_notes s ON s.id = l.source_note_id "
    "WHERE l.target_note_id = :note_id AND l.tenant_id = :thex AND s.deleted_at IS NULL "
    "UNION ALL "
    "SELECT l.id, l.source_note_id, s.title, l.target_title, l.context, l.created_at "
    "FROM notella_links l JOIN notella_notes s ON s.id = l.source_note_id "
    "WHERE l.tenant_id = :thex AND lower(l.target_title) = lower(:title) AND l.target_note_id IS NULL "
    "AND s.deleted_at IS NULL "
    "ORDER BY 6 DESC";

// Joining on target_note_id drops dangling links, since NULL equals no id. Two links from one note
// to the same target give two rows here; the visited set in list_neighbors absorbs the repeat.
constexpr std::string_view outgoing_sql =
    "SELECT n.id, n.title FROM notella_links l JOIN notella_notes n ON n.id = l.target_note_id "
    "WHERE l.source_note_id = :note_id AND l.tenant_id = :thex AND n.deleted_at IS NULL";

// The mirror of outgoing_sql: it filters on the target and joins the source. Both select id and
// title in the same order, which lets map_reached read either one.
constexpr std::string_view incoming_sql =
    "SELECT n.id, n.title FROM notella_links l JOIN notella_notes n ON n.id = l.source_note_id "
    "WHERE l.target_note_id = :note_id AND l.tenant_id = :thex AND n.deleted_at IS NULL";

// The note at the far end of a link. Depth and direction are not in the row; the walk adds them.
struct Reached {
    std::string id;
    std::string title;
};

// Columns are read by position, so this list must follow the SELECT order in both halves of
// backlinks_sql.
std::expected<Backlink, AppError> map_backlink(db::Row const& row) {
    Backlink link;
    auto read = db::read_columns(row, link.link_id, link.source_note_id, link.source_title, link.target_title,
                                 link.context, link.created_at);
    if (!read)
        return std::unexpected(read.error());
    return link;
}

std::expected<Reached, AppError> map_reached(db::Row const& row) {
    Reached reached;
    auto read = db::read_columns(row, reached.id, reached.title);
    if (!read)
        return std::unexpected(read.error());
    return reached;
}

} // namespace

std::expected<std::vector<Backlink>, CommandError> list_backlinks(db::TenantScopedConn& conn,
                                                                  std::string_view note_id) {
    if (note_id.empty())
        return std::unexpected(notella_error(NotellaError::EmptyNoteId));
    // Loaded for its title, which the dangling half of the query compares with; the lookup also
    // yields NotFound for an unknown id.
    auto note = existing_note(conn, note_id);
    if (!note)
        return std::unexpected(note.error());
    // A note titled "Plan" also collects a dangling link written "PLAN", as both sides are
    // lowered. One link cannot come from both halves: the first needs target_note_id to equal the
    // note's id, the second needs it to be NULL.
    return collect_rows<Backlink>(conn, backlinks_sql, {{":note_id", note_id}, {":title", note->title}}, map_backlink);
}

std::expected<std::vector<NoteNeighbor>, CommandError> list_neighbors(db::TenantScopedConn& conn,
                                                                      std::string_view note_id,
                                                                      std::optional<int64_t> max_depth) {
    if (note_id.empty())
        return std::unexpected(notella_error(NotellaError::EmptyNoteId));
    // Absent gives 2; 1, 0 and -3 give 1; 2 and 9 give 2.
    int64_t limit = max_depth.value_or(2) < 2 ? 1 : 2;
    // The start note counts as visited from the outset, so a self-link or a link back from a
    // neighbour does not list it.
    std::unordered_set<std::string> visited{std::string(note_id)};
    std::deque<std::pair<std::string, int64_t>> queue{{std::string(note_id), 0}};
    std::vector<NoteNeighbor> neighbours;
    while (!queue.empty()) {
        auto [id, depth] = std::move(queue.front());
        queue.pop_front();
        // Notes at the limit are already listed but not expanded. With a limit of 1, the start at
        // depth 0 is queried and its neighbours at depth 1 stop here.
        if (depth >= limit)
            continue;
        // Outgoing runs first, so a note linked both ways is reported as Outgoing. At depth 2 the
        // direction is relative to the note being expanded, not to the start.
        for (auto [sql, direction] :
             {std::pair{outgoing_sql, LinkDirection::Outgoing}, std::pair{incoming_sql, LinkDirection::Incoming}}) {
            auto reached = collect_rows<Reached>(conn, sql, {{":note_id", id}}, map_reached);
            if (!reached)
                return std::unexpected(reached.error());
            for (auto& note : *reached) {
                // The queue is first in, first out, so the first sighting of a note has its
                // smallest depth and later ones can be dropped.
                if (!visited.insert(note.id).second)
                    continue;
                // The id is copied into the queue before the next line moves it away; swapping the
                // two would queue a moved-from string.
                queue.emplace_back(note.id, depth + 1);
                neighbours.push_back({std::move(note.id), std::move(note.title), depth + 1, direction});
            }
        }
    }
    return neighbours;
}

} // namespace varelix::notella
