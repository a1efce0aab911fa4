// The SCRIVA document as the back end stores and hands it out, the records the front end
// sends to create and edit one, and its row form (the JSON forms are in wire.h). The content is the editor's
// opaque JSON text: never parsed here, only measured.
#pragma once

#include "core/app_error.h"
#include "core/change.h"
#include "db/row.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace varelix::scriva {

struct Document {
    std::string id;
    std::string title;
    std::string content_json;
    std::optional<std::string> content_text;
    std::optional<int64_t> color_id;
    std::optional<std::string> color_hex;
    int64_t created_at = 0;
    int64_t updated_at = 0;
    std::optional<int64_t> deleted_at;
    std::optional<std::string> page_properties;
    bool operator==(Document const&) const = default;
};

struct DocumentInput {
    std::string title;
    std::string content_json;
    std::optional<std::string> content_text;
};

// Title and content cannot be cleared: null leaves them as they are.
struct DocumentPatch {
    std::optional<std::string> title;
    std::optional<std::string> content_json;
    Change<std::string> content_text;
    Change<int64_t> color_id;
    Change<std::string> color_hex;
    Change<std::string> page_properties;

    [[nodiscard]] bool is_empty() const {
        return !title && !content_json && content_text.leaves() && color_id.leaves() && color_hex.leaves() &&
               page_properties.leaves();
    }
};

// The ten columns every document SELECT lists, in this order (color_hex last), as
// map_document_row reads them.
inline constexpr char document_columns[] =
    "id, title, content_json, content_text, color_id, created_at, updated_at, deleted_at, page_properties, color_hex";

[[nodiscard]] std::expected<Document, AppError> map_document_row(db::Row const& row);

} // namespace varelix::scriva
