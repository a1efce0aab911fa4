// Whole-tenant listings for the notes graph.
#include "notella/collection.h"

#include "notella/rows.h"

namespace varelix::notella {

namespace {

// Reads the tags and links of a whole tenant in two queries, each mapped row by row into pairs by
// collect_rows. Both leave out notes in the trash, and neither sets an order, so callers cannot
// rely on one.
constexpr std::string_view all_note_tags_sql =
    "SELECT t.note_id, t.tag FROM notella_note_tags t JOIN notella_notes n ON n.id = t.note_id "
    "WHERE t.tenant_id = :thex AND t.deleted_at IS NULL AND n.deleted_at IS NULL";

// DISTINCT folds repeated links: three from A to B give one pair, while B to A is a pair of its
// own. Links without a target note are left out.
constexpr std::string_view all_links_sql =
    "SELECT DISTINCT l.source_note_id, l.target_note_id FROM notella_links l "
    "JOIN notella_notes s ON s.id = l.source_note_id JOIN notella_notes t ON t.id = l.target_note_id "
    "WHERE l.tenant_id = :thex AND l.target_note_id IS NOT NULL "
    "AND s.deleted_at IS NULL AND t.deleted_at IS NULL";

} // namespace

std::expected<std::vector<std::pair<std::string, std::string>>, CommandError> list_all_note_tags(
    db::TenantScopedConn& conn) {
    using Pair = std::pair<std::string, std::string>;
    // The lambda spells out its return type because its two returns, an error and a pair, differ
    // in type and could not be deduced.
    return collect_rows<Pair>(conn, all_note_tags_sql, {}, [](db::Row const& row) -> std::expected<Pair, AppError> {
        Pair pair;
        auto read = db::read_columns(row, pair.first, pair.second);
        if (!read)
            return std::unexpected(read.error());
        return pair;
    });
}

// Notes without links do not appear, so this is no list of notes.
std::expected<std::vector<NoteLinkPair>, CommandError> list_all_links(db::TenantScopedConn& conn) {
    return collect_rows<NoteLinkPair>(conn, all_links_sql, {},
                                      [](db::Row const& row) -> std::expected<NoteLinkPair, AppError> {
                                          NoteLinkPair pair;
                                          auto read = db::read_columns(row, pair.source_note_id, pair.target_note_id);
                                          if (!read)
                                              return std::unexpected(read.error());
                                          return pair;
                                      });
}

} // namespace varelix::notella
