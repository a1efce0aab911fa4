// Version kinds and summaries; the kind texts are spelled here only.
#include "version_model/snapshot_model.h"

#include "core/json_util.h"
#include "core/unicode_text.h"
#include "db/read_columns.h"

#include <fmt/format.h>

#include <utility>

namespace varelix {

// Converts version kinds and labels between caller text, SQL and JSON, and builds the statements
// that summarise and rename versions. A summary row goes through map_snapshot_summary_row, which
// relies on the column order of snapshot_summaries_sql, and then to snapshot_summary_json. The SQL
// repeats the kind texts as literals, so changing one here means changing it there too.
std::string_view snapshot_kind_text(SnapshotKind kind) {
    switch (kind) {
    case SnapshotKind::Auto: return "auto";
    case SnapshotKind::Manual: return "manual";
    case SnapshotKind::Variant: return "variant";
    }
    // Reaching this is undefined behaviour, so a new kind needs a case above and an entry in the
    // list parse_snapshot_kind tries.
    std::unreachable();
}

std::optional<SnapshotKind> parse_snapshot_kind(std::string_view text) {
    for (auto kind : {SnapshotKind::Auto, SnapshotKind::Manual, SnapshotKind::Variant})
        if (text == snapshot_kind_text(kind))
            return kind;
    return std::nullopt;
}

// Only an absent kind defaults to Manual; an empty string is present, matches no kind and is
// rejected.
std::expected<SnapshotKind, CommandError> snapshot_kind_or_manual(std::optional<std::string> const& text) {
    if (!text)
        return SnapshotKind::Manual;
    if (auto kind = parse_snapshot_kind(*text))
        return *kind;
    return std::unexpected(
        CommandError::invalid_input("snapshot kind must be 'auto', 'manual' or 'variant', got '" + *text + "'"));
}

std::expected<std::optional<std::string>, CommandError> normalised_snapshot_label(
    std::optional<std::string> const& label) {
    if (!label)
        return std::optional<std::string>{};
    std::string trimmed = trim_white_space(*label);
    // Measured after trimming, so surrounding white space does not count and a label of exactly
    // the maximum passes.
    if (count_characters(trimmed) > max_snapshot_label_characters)
        return std::unexpected(CommandError::invalid_input("snapshot label too long"));
    if (trimmed.empty())
        return std::optional<std::string>{};
    return std::optional<std::string>(std::move(trimmed));
}

// Kinds auto, auto, manual, variant give 3 versions, 1 milestone and 1 variant: a manual row
// counts in both of the first two. The label is that of the newest labelled manual row, even if a
// newer manual row has none. An owner without rows yields no summary.
std::string snapshot_summaries_sql(std::string_view table, std::string_view owner_column) {
    return fmt::format("SELECT s.{1},\n"
                       "       SUM(CASE WHEN s.kind <> 'variant' THEN 1 ELSE 0 END),\n"
                       "       SUM(CASE WHEN s.kind = 'manual' THEN 1 ELSE 0 END),\n"
                       "       SUM(CASE WHEN s.kind = 'variant' THEN 1 ELSE 0 END),\n"
                       "       (SELECT m.label FROM {0} m\n"
                       "         WHERE m.tenant_id = s.tenant_id AND m.{1} = s.{1}\n"
                       "           AND m.kind = 'manual' AND m.label IS NOT NULL\n"
                       "         ORDER BY m.snapshot_at DESC LIMIT 1),\n"
                       "       MAX(s.snapshot_at)\n"
                       "  FROM {0} s\n"
                       " WHERE s.tenant_id = :thex\n"
                       " GROUP BY s.{1}",
                       table, owner_column);
}

// Labelling an auto version makes it manual; clearing a label leaves the kind alone, and a variant
// stays a variant either way.
std::string rename_snapshot_sql(std::string_view table) {
    return fmt::format("UPDATE {} SET label = :label, "
                       "kind = CASE WHEN :label IS NOT NULL AND kind = 'auto' THEN 'manual' ELSE kind END "
                       "WHERE id = :id AND tenant_id = :thex",
                       table);
}

std::expected<SnapshotSummary, AppError> map_snapshot_summary_row(db::Row const& row) {
    SnapshotSummary summary;
    // Read by position: this order must match the SELECT list.
    auto read = db::read_columns(row, summary.owner_id, summary.versions, summary.milestones, summary.variants,
                                 summary.last_milestone, summary.last_at);
    if (!read)
        return std::unexpected(read.error());
    return summary;
}

nlohmann::ordered_json snapshot_summary_json(SnapshotSummary const& summary, std::string_view owner_key) {
    nlohmann::ordered_json out;
    out[std::string(owner_key)] = summary.owner_id;
    out["versions"] = summary.versions;
    out["milestones"] = summary.milestones;
    out["variants"] = summary.variants;
    out["last_milestone"] = or_null(summary.last_milestone);
    out["last_at"] = summary.last_at;
    return out;
}

} // namespace varelix
