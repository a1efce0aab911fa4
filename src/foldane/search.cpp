// The search statement and its row reader.
#include "foldane/search.h"

#include "core/ids.h"
#include "core/unicode_text.h"
#include "db/read_columns.h"
#include "foldane/paths.h"

#include <cmath>

namespace varelix::foldane {

namespace {

// U+E000 and U+E001 around each matched token. CROSS JOIN keeps the full-text match as the
// outer loop: left to itself the planner may walk every file of the tenant by its index and
// probe the full-text table once per row.
constexpr std::string_view FILE_PART =
    "SELECT 'file' AS item_type, f.id, f.name, f.canonical_path, f.ext, f.size, f.mtime, f.state, "
    "highlight(foldane_files_fts, 0, char(57344), char(57345)) AS name_highlighted, "
    "foldane_files_fts.rank AS match_rank "
    "FROM foldane_files_fts CROSS JOIN foldane_files f ON f.rowid = foldane_files_fts.rowid "
    "WHERE foldane_files_fts MATCH :match AND f.tenant_id = :tenant AND f.state = 'active'";
// UNION ALL pairs columns by position, so this list must follow that of FILE_PART. The folder name
// is left empty for map_search_row to fill in, and size and mtime are 0, which places folders
// after files of equal rank that have a positive mtime.
constexpr std::string_view FOLDER_PART =
    " UNION ALL SELECT 'folder', d.id, '', d.canonical_path, NULL, 0, 0, '', "
    "highlight(foldane_folders_fts, 0, char(57344), char(57345)), foldane_folders_fts.rank "
    "FROM foldane_folders_fts CROSS JOIN foldane_folders d ON d.rowid = foldane_folders_fts.rowid "
    "WHERE foldane_folders_fts MATCH :match AND d.tenant_id = :tenant";
// The full-text rank is lower for a better match, so ascending order puts the best first. Order
// and limit apply to files and folders together.
constexpr std::string_view ORDER_AND_LIMIT = " ORDER BY match_rank ASC, mtime DESC LIMIT :limit";

// An unknown root makes the subquery NULL; the comparison is then never true and no row is found.
constexpr std::string_view DISK_FILTER =
    " AND {}.disk_id = (SELECT id FROM foldane_disks WHERE tenant_id = :tenant AND root_path = :root)";
constexpr std::string_view BELOW_FILTER = " AND {}.canonical_path > :lower AND {}.canonical_path < :upper";

// Each "{" becomes the table alias and each "}" is dropped: with 'f', "{}.disk_id" turns into
// "f.disk_id". Any other scope kind has an empty pattern and adds no filter.
std::string filter_for(ScopeKind kind, char alias) {
    std::string_view pattern = kind == ScopeKind::Disk              ? DISK_FILTER
                               : kind == ScopeKind::FolderRecursive ? BELOW_FILTER
                                                                    : std::string_view{};
    std::string out;
    for (char c : pattern) {
        if (c == '{')
            out += alias;
        else if (c != '}')
            out += c;
    }
    return out;
}

// One text per scope kind, so the statement cache keeps three.
std::string statement_for(ScopeKind kind) {
    return std::string(FILE_PART) + filter_for(kind, 'f') + std::string(FOLDER_PART) + filter_for(kind, 'd') +
           std::string(ORDER_AND_LIMIT);
}

std::expected<SearchHit, AppError> map_search_row(db::Row const& row) {
    SearchHit hit;
    Uuid id{};
    double rank = 0;
    // The variables follow the order of the selected columns, so a change to either SELECT must be
    // made here as well.
    auto read = db::read_columns(row, hit.item_type, id, hit.name, hit.canonical_path, hit.ext, hit.size, hit.mtime,
                                 hit.state, hit.name_highlighted, rank);
    if (!read)
        return std::unexpected(read.error());
    hit.id = to_hex(id);
    if (hit.item_type == "folder") {
        hit.name = folder_display_name(hit.canonical_path);
    } else {
        hit.category = classify_file(hit.name, hit.ext);
    }
    hit.parent_path = parent_path(hit.canonical_path);
    // A rank that is not finite is not copied, and hit.rank keeps its initial value.
    if (std::isfinite(rank))
        hit.rank = rank;
    return hit;
}

} // namespace

// Each word becomes a quoted prefix term, and terms side by side must all match. "rap-port 24"
// gives "rapport"* "24"*. Only alphanumeric runs are kept, so a quote or operator sign in the
// query can't alter the expression's syntax.
std::string fts_match_expression(std::string_view query) {
    std::string expression;
    for (auto const& word : split_white_space(query)) {
        std::string kept;
        for (auto const& run : alphanumeric_words(word))
            kept += run;
        // A word made only of punctuation would give an empty term, so it is left out; a query of
        // nothing else gives an empty expression.
        if (kept.empty())
            continue;
        if (!expression.empty())
            expression += ' ';
        expression += '"' + kept + "\"*";
    }
    return expression;
}

int64_t effective_search_limit(std::optional<int64_t> limit) {
    // SQLite reads a negative LIMIT as no limit, so absent, zero and negative values take the
    // default here. Larger ones are cut to the maximum.
    if (!limit || *limit <= 0)
        return DEFAULT_SEARCH_LIMIT;
    return std::min(*limit, MAX_SEARCH_LIMIT);
}

std::expected<std::vector<SearchHit>, FoldaneError> search_index(db::TenantScopedConn& conn, std::string_view query,
                                                                 SearchScope const& scope,
                                                                 std::optional<int64_t> limit) {
    auto match = fts_match_expression(query);
    // No searchable word is an empty result, not an error, and the statement is not run.
    if (match.empty())
        return std::vector<SearchHit>{};
    db::Params params{{":match", match}, {":limit", effective_search_limit(limit)}};
    // Only the names used by this scope's statement are bound: the root for a disk, the two path
    // bounds for a folder.
    if (scope.kind == ScopeKind::Disk) {
        params.push_back({":root", scope.value});
    } else if (scope.kind == ScopeKind::FolderRecursive) {
        auto range = paths_below(scope.value);
        params.push_back({":lower", range.lower});
        params.push_back({":upper", range.upper});
    }
    std::vector<SearchHit> hits;
    std::optional<AppError> row_error;
    auto run = conn.query_each(statement_for(scope.kind), params, [&](db::Row const& row) {
        auto hit = map_search_row(row);
        if (!hit) {
            // The callback can only say whether to go on, so a row that can't be read is kept
            // aside and false stops the query. It is tested after the call, and the hits gathered
            // so far are dropped.
            row_error = hit.error();
            return false;
        }
        hits.push_back(std::move(*hit));
        return true;
    });
    if (!run)
        return std::unexpected(FoldaneError(run.error()));
    if (row_error)
        return std::unexpected(FoldaneError(*row_error));
    return hits;
}

} // namespace varelix::foldane
