// Search and palette reads.
#include "kalora/search.h"

#include "core/unicode_text.h"

#include <fmt/format.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace varelix::kalora {

namespace {

// CROSS JOIN keeps the full-text match as the outer loop: the planner would otherwise walk
// the tenant's events and run the match once per event.
const std::string search_sql =
    fmt::format("SELECT {}, bm25(kalora_events_fts) AS rank FROM kalora_events_fts "
                "CROSS JOIN kalora_events e ON e.rowid = kalora_events_fts.rowid "
                "WHERE kalora_events_fts MATCH :query AND e.tenant_id = :tenant AND e.deleted_at IS NULL "
                "ORDER BY rank ASC LIMIT {}",
                event_columns_e, max_search_hits);

// The query has no tenant condition, so the same palette answers for each tenant.
// list_event_colors reads the columns by position, 0 to 4, so their order here must stay in step
// with it.
constexpr std::string_view colors_sql =
    "SELECT id, name, hex_clair, hex_sombre, hex_nuit FROM kalora_event_colors ORDER BY id ASC";

// kalora_events_fts_docsize is the FTS5 side table holding one row per indexed document, so a
// trashed event without a row there is one the index lacks. Inserted rows get theirs, hence a
// second run adds nothing. The event's rowid must be kept, since search_sql joins on it.
constexpr std::string_view repair_sql =
    "INSERT INTO kalora_events_fts (rowid, title, description, location) "
    "SELECT e.rowid, e.title, e.description, e.location FROM kalora_events e "
    "WHERE e.deleted_at IS NOT NULL "
    "AND NOT EXISTS (SELECT 1 FROM kalora_events_fts_docsize d WHERE d.id = e.rowid)";

// The numeric type covers more than 0 to 9: characters such as ² or ½ count as part of a word too.
bool is_word_character(UChar32 c) {
    return u_hasBinaryProperty(c, UCHAR_ALPHABETIC) || u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

} // namespace

// Punctuation becomes a space rather than vanishing, so it separates words: budget-2024 gives
// "budget"* "2024"*, not one word budget2024. Quotes typed by the user go the same way and cannot
// close the quoted terms built below.
std::string search_expression(std::string_view query) {
    auto trimmed = trim_white_space(query);
    std::string cleaned;
    auto const* bytes = reinterpret_cast<uint8_t const*>(trimmed.data());
    int32_t length = static_cast<int32_t>(trimmed.size());
    for (int32_t i = 0; i < length;) {
        int32_t start = i;
        UChar32 c = 0;
        // U8_NEXT moves i past the whole sequence and sets c negative on malformed UTF-8, which
        // then turns into a space.
        U8_NEXT(bytes, i, length, c);
        if (c >= 0 && (is_word_character(c) || is_white_space(static_cast<char32_t>(c))))
            cleaned.append(trimmed, static_cast<size_t>(start), static_cast<size_t>(i - start));
        else
            cleaned += ' ';
    }
    std::string expression;
    for (auto const& word : split_white_space(cleaned)) {
        if (!expression.empty())
            expression += ' ';
        // Inside quotes, words such as AND, OR or NEAR are plain text to FTS5, not operators. The
        // star must stay outside the quotes to mean a prefix: "bud"* finds budget.
        expression += '"' + word + "\"*";
    }
    return expression;
}

std::expected<std::vector<EventSearchHit>, CommandError> search_events(db::TenantScopedConn& conn,
                                                                       std::string_view query) {
    auto expression = search_expression(query);
    std::vector<EventSearchHit> hits;
    if (expression.empty())
        return hits;
    // search_sql also names :tenant, which is not passed here: its value has to come from the
    // tenant-scoped connection.
    auto rows = conn.query(search_sql, {{":query", expression}});
    if (!rows)
        return std::unexpected(CommandError(rows.error()));
    for (auto const& row : *rows) {
        auto event = event_from_row(row);
        if (!event)
            return std::unexpected(CommandError(event.error()));
        // Rank follows the event columns, which take positions 0 to 15. Adding a column to
        // event_columns_e moves it.
        auto rank = row.get<double>(16);
        if (!rank)
            return std::unexpected(CommandError(rank.error()));
        hits.push_back({std::move(*event), *rank});
    }
    return hits;
}

std::expected<std::vector<EventColor>, CommandError> list_event_colors(db::TenantScopedConn& conn) {
    auto rows = conn.query(colors_sql);
    if (!rows)
        return std::unexpected(CommandError(rows.error()));
    std::vector<EventColor> colors;
    for (auto const& row : *rows) {
        EventColor color;
        auto id = row.get<int64_t>(0);
        auto name = row.get<std::string>(1);
        auto clair = row.get<std::string>(2);
        auto sombre = row.get<std::string>(3);
        auto nuit = row.get<std::string>(4);
        // error() may be called only on a failed read, hence the null pointers for the good ones.
        // The first failure in column order is answered, and the values are dereferenced only
        // after this loop.
        for (auto const* failure :
             {id ? nullptr : &id.error(), name ? nullptr : &name.error(), clair ? nullptr : &clair.error(),
              sombre ? nullptr : &sombre.error(), nuit ? nullptr : &nuit.error()})
            if (failure)
                return std::unexpected(CommandError(*failure));
        colors.push_back({*id, *name, *clair, *sombre, *nuit});
    }
    return colors;
}

// Takes the plain connection because repair_sql covers the trashed events of all tenants at once.
std::expected<int64_t, AppError> repair_search_index(db::Connection& connection) {
    return connection.execute(repair_sql);
}

} // namespace varelix::kalora
