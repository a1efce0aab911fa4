// Version kinds and summaries; the kind texts are spelled here only.
#include "version_model/snapshot_model.h"

#include "core/json_util.h"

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
    auto owner = row.get<std::string>(0);
    if (!owner)
        return std::unexpected(owner.error());
    summary.owner_id = std::move(*owner);
    int64_t* counts[] = {&summary.versions, &summary.milestones, &summary.variants};
    for (size_t i = 0; i < 3; ++i) {
        auto count = row.get<int64_t>(i + 1);
        if (!count)
            return std::unexpected(count.error());
        *counts[i] = *count;
    }
    auto label = row.get<std::optional<std::string>>(4);
    if (!label)
        return std::unexpected(label.error());
    summary.last_milestone = std::move(*label);
    auto last_at = row.get<int64_t>(5);
    if (!last_at)
        return std::unexpected(last_at.error());
    summary.last_at = *last_at;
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
