// Version kinds and summaries; the kind texts are spelled here only.
#include "version_model/snapshot_model.h"

#include "core/json_util.h"
#include "db/read_columns.h"

#include <utility>

namespace varelix {

std::string_view snapshot_kind_text(SnapshotKind kind) {
    switch (kind) {
    case SnapshotKind::Auto: return "auto";
    case SnapshotKind::Manual: return "manual";
    case SnapshotKind::Variant: return "variant";
    }
    std::unreachable();
}

std::optional<SnapshotKind> parse_snapshot_kind(std::string_view text) {
    for (auto kind : {SnapshotKind::Auto, SnapshotKind::Manual, SnapshotKind::Variant})
        if (text == snapshot_kind_text(kind))
            return kind;
    return std::nullopt;
}

std::expected<SnapshotKind, CommandError> snapshot_kind_or_manual(std::optional<std::string> const& text) {
    if (!text)
        return SnapshotKind::Manual;
    if (auto kind = parse_snapshot_kind(*text))
        return *kind;
    return std::unexpected(
        CommandError::invalid_input("snapshot kind must be 'auto', 'manual' or 'variant', got '" + *text + "'"));
}

std::expected<SnapshotSummary, AppError> map_snapshot_summary_row(db::Row const& row) {
    SnapshotSummary summary;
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
