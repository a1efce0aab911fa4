// The version model shared by documents, workbooks and decks: the kind of a version and
// the per-owner summary of an owner's versions. Each module keeps its own versions table;
// the kinds, their texts, the summary's JSON form and its row mapper are the same for all.
#pragma once

#include "core/app_error.h"
#include "db/row.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varelix {

// Whether versions are read with their payloads or only with what describes them.
enum class VersionPayloads { Included, Left };

// "auto": taken by the application, pruned by the front end's retention; "manual": a
// milestone the user set or named, never pruned; "variant": kept apart from the versions
// in the counts. Naming an automatic version turns it into a milestone.
enum class SnapshotKind { Auto, Manual, Variant };

[[nodiscard]] std::string_view snapshot_kind_text(SnapshotKind kind);
// Byte for byte "auto", "manual" or "variant"; nothing for any other text.
[[nodiscard]] std::optional<SnapshotKind> parse_snapshot_kind(std::string_view text);
// An absent kind means a milestone; a present one must be exact, else InvalidInput
// "snapshot kind must be 'auto', 'manual' or 'variant', got '…'".
[[nodiscard]] std::expected<SnapshotKind, CommandError> snapshot_kind_or_manual(std::optional<std::string> const& text);

// A version's label as it is stored: trimmed of Unicode white space at both ends, a blank
// label is no label, and more than 200 characters (scalar values, not bytes) is refused
// with LabelTooLong, whose text each owner spells.
inline constexpr size_t max_snapshot_label_characters = 200;
struct LabelTooLong {};
[[nodiscard]] std::expected<std::optional<std::string>, LabelTooLong>
normalised_snapshot_label(std::optional<std::string> const& label);

// The versions of one owner (document, workbook or deck) in figures.
struct SnapshotSummary {
    std::string owner_id;
    int64_t versions = 0;                      // every kind but "variant"
    int64_t milestones = 0;                    // kind "manual"
    int64_t variants = 0;                      // kind "variant"
    std::optional<std::string> last_milestone; // label of the newest labelled milestone
    int64_t last_at = 0;                       // newest snapshot_at, variants included
    bool operator==(SnapshotSummary const&) const = default;
};

// The summary query over one module's versions table: one row per owner of the session's
// tenant (`:thex`), in the column order map_snapshot_summary_row reads. Both names are the
// module's own identifiers, never outside input.
[[nodiscard]] std::string snapshot_summaries_sql(std::string_view table, std::string_view owner_column);

// The renaming rule in one statement (`:label`, `:id`, `:thex`): the label is set or
// cleared, and a label given to an automatic version makes it a milestone.
[[nodiscard]] std::string rename_snapshot_sql(std::string_view table);

// Six columns: owner id, the three counts, the label (or NULL), the newest time. Any other
// storage class is the database layer's error.
[[nodiscard]] std::expected<SnapshotSummary, AppError> map_snapshot_summary_row(db::Row const& row);

// {owner_key, "versions", "milestones", "variants", "last_milestone", "last_at"}, every key
// present; owner_key names the owner ("document_id" for documents).
[[nodiscard]] nlohmann::ordered_json snapshot_summary_json(SnapshotSummary const& summary, std::string_view owner_key);

} // namespace varelix
