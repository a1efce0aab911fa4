// Counting and colouring the folders below a folder.
#include "foldane/descendants.h"

#include "foldane/folder_colors.h"
#include "foldane/paths.h"

namespace varelix::foldane {

namespace {

// The range through the index on (tenant_id, canonical_path): exact, letter case included.
constexpr std::string_view COUNT_DESCENDANTS =
    "SELECT count(*), count(color_id) FROM foldane_folders "
    "WHERE tenant_id = :tenant AND canonical_path > :lower AND canonical_path < :upper";
// The caller binds only the colour and the two bounds; :tenant is supplied by the tenant-scoped
// connection.
constexpr std::string_view COLOR_ALL_DESCENDANTS =
    "UPDATE foldane_folders SET color_id = :color_id "
    "WHERE tenant_id = :tenant AND canonical_path > :lower AND canonical_path < :upper";
// Its extra condition picks exactly the rows that count(color_id) leaves out, which is what makes
// the skipped number add up.
constexpr std::string_view COLOR_UNCOLORED_DESCENDANTS =
    "UPDATE foldane_folders SET color_id = :color_id "
    "WHERE tenant_id = :tenant AND canonical_path > :lower AND canonical_path < :upper AND color_id IS NULL";

// count(color_id) passes over NULLs, so 12 folders of which 5 have a colour give 12, 5 and 7. Both
// numbers come from one statement and can't disagree.
std::expected<DescendantCounts, FoldaneError> counts(db::TenantScopedConn& conn, PathRange const& range) {
    auto row = conn.query_one(COUNT_DESCENDANTS, {{":lower", range.lower}, {":upper", range.upper}});
    if (!row)
        return std::unexpected(FoldaneError(row.error()));
    auto total = row->get<int64_t>(0);
    auto with_color = row->get<int64_t>(1);
    if (!total)
        return std::unexpected(FoldaneError(total.error()));
    if (!with_color)
        return std::unexpected(FoldaneError(with_color.error()));
    return DescendantCounts{*total, *with_color, *total - *with_color};
}

} // namespace

std::expected<DescendantCounts, FoldaneError> count_descendants(db::TenantScopedConn& conn, std::string_view folder) {
    if (folder.empty())
        return std::unexpected(FoldaneError::invalid_input("empty folder_path"));
    return counts(conn, paths_below(folder));
}

std::expected<ColorApplyResult, FoldaneError> apply_color_to_descendants(db::TenantScopedConn& conn,
                                                                         std::string_view folder,
                                                                         std::string_view color_name,
                                                                         bool override_existing) {
    if (folder.empty())
        return std::unexpected(FoldaneError::invalid_input("empty folder_path"));
    // One range serves the count and the update, so both speak of the same rows.
    auto range = paths_below(folder);
    // Immediate takes the write lock before the count; otherwise another writer could add or
    // colour folders between the count and the update.
    auto transaction = conn.transaction(db::TransactionKind::Immediate);
    if (!transaction)
        return std::unexpected(FoldaneError(transaction.error()));
    auto before = counts(conn, range);
    if (!before)
        return std::unexpected(before.error());
    // Exactly 1000 passes, 1001 is refused. The total decides even without override, when fewer
    // rows would be written.
    if (before->total > MAX_COLORED_DESCENDANTS)
        return std::unexpected(FoldaneError::descendants_limit(before->total));
    // Leaves before the colour is looked up, which is why an unknown name passes unnoticed here.
    if (before->total == 0)
        return ColorApplyResult{};
    auto color_id = color_id_by_name(conn, color_name);
    if (!color_id)
        return std::unexpected(color_id.error());
    auto applied = conn.execute(override_existing ? COLOR_ALL_DESCENDANTS : COLOR_UNCOLORED_DESCENDANTS,
                                {{":color_id", *color_id}, {":lower", range.lower}, {":upper", range.upper}});
    if (!applied)
        return std::unexpected(FoldaneError(applied.error()));
    // The returns above leave the transaction uncommitted, so the counts may be reported only once
    // this has succeeded.
    if (auto committed = transaction->commit(); !committed)
        return std::unexpected(FoldaneError(committed.error()));
    // With 12 folders, 5 of them coloured, the result is 7 applied and 5 skipped, or 12 and 0 with
    // override.
    return ColorApplyResult{*applied, before->total - *applied};
}

} // namespace varelix::foldane
