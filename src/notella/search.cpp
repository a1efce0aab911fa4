// Full-text search of notes.
#include "notella/search.h"

#include "core/unicode_text.h"
#include "notella/rows.h"

#include <algorithm>

namespace varelix::notella {

namespace {

// The index holds live notes of every tenant; the join filters by tenant (and checks
// liveness again). CROSS JOIN keeps the index as the outer loop: left to choose, the
// planner walks the tenant's notes and runs the match once per note, which grows with the
// square of the collection.
constexpr std::string_view search_sql =
    "SELECT n.id, n.title, n.content_md, n.content_text, n.color_id, n.created_at, n.updated_at, n.deleted_at, "
    "n.pinned, n.color_hex, snippet(notella_notes_fts, -1, :hs, :he, '…', 12) AS snip, "
    "bm25(notella_notes_fts) AS rank "
    "FROM notella_notes_fts fts CROSS JOIN notella_notes n ON n.rowid = fts.rowid "
    "WHERE notella_notes_fts MATCH :q AND n.tenant_id = :thex AND n.deleted_at IS NULL "
    "ORDER BY rank ASC LIMIT :limit";

constexpr std::string_view highlight_start = "\uE000";
constexpr std::string_view highlight_end = "\uE001";

std::expected<NoteSearchHit, AppError> map_hit(db::Row const& row) {
    auto note = map_note_row(row);
    if (!note)
        return std::unexpected(note.error());
    auto snippet = row.get<std::string>(10);
    if (!snippet)
        return std::unexpected(snippet.error());
    auto rank = row.get<double>(11);
    if (!rank)
        return std::unexpected(rank.error());
    return NoteSearchHit{std::move(*note), std::move(*snippet), *rank};
}

} // namespace

std::optional<std::string> build_match_query(std::string_view query) {
    // Composed first, so that a letter typed as a base and a combining accent is one letter,
    // as the tokenizer reads the stored text, rather than a letter and a separator.
    auto words = alphanumeric_words(nfc(query));
    if (words.empty())
        return std::nullopt;
    std::string expression;
    for (size_t i = 0; i < words.size(); ++i) {
        if (i > 0)
            expression += ' ';
        // Only letters and digits are left, so a quote can never end the phrase early.
        expression += '"';
        expression += words[i];
        expression += '"';
    }
    expression += '*';
    return expression;
}

std::expected<std::vector<NoteSearchHit>, CommandError> search_notes(db::TenantScopedConn& conn, std::string_view query,
                                                                     int64_t limit) {
    auto expression = build_match_query(query);
    if (!expression)
        return std::vector<NoteSearchHit>{};
    return collect_rows<NoteSearchHit>(conn, search_sql,
                                       {{":hs", highlight_start},
                                        {":he", highlight_end},
                                        {":q", *expression},
                                        {":limit", std::clamp<int64_t>(limit, 1, max_search_limit)}},
                                       map_hit);
}

} // namespace varelix::notella
