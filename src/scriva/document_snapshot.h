// One stored version of a document (title, content and plain text at one moment, with an
// optional name and its kind), and the record the front end sends to take one.
#pragma once

#include "core/app_error.h"
#include "db/row.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace varelix::scriva {

struct DocumentSnapshot {
    std::string id;
    std::string document_id;
    std::string title;
    std::string content_json; // as stored: large data stands as blob references
    std::optional<std::string> content_text;
    std::optional<std::string> label;
    int64_t snapshot_at = 0;
    std::string kind; // "auto", "manual" or "variant" (older rows read "manual")
    bool operator==(DocumentSnapshot const&) const = default;
};

struct DocumentSnapshotInput {
    std::string document_id;
    std::optional<std::string> label; // stored as given, not trimmed
    std::optional<std::string> kind;  // absent or null: "manual"
};

// The columns every version SELECT lists, in this order, as map_snapshot_row reads them.
inline constexpr char snapshot_columns[] =
    "id, document_id, title, content_json, content_text, label, snapshot_at, kind";

[[nodiscard]] std::expected<DocumentSnapshot, AppError> map_snapshot_row(db::Row const& row);
} // namespace varelix::scriva
