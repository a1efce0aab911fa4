// Document records: row mapping, JSON forms and the reading of the create and edit records.
#include "scriva/document.h"

#include "core/json_util.h"
#include "db/read_columns.h"
#include "ipc/record_reader.h"

namespace varelix::scriva {

std::expected<Document, AppError> map_document_row(db::Row const& row) {
    Document d;
    auto read = db::read_columns(row, d.id, d.title, d.content_json, d.content_text, d.color_id, d.created_at,
                                 d.updated_at, d.deleted_at, d.page_properties, d.color_hex);
    if (!read)
        return std::unexpected(read.error());
    return d;
}

nlohmann::ordered_json document_json(Document const& d) {
    nlohmann::ordered_json out;
    out["id"] = d.id;
    out["title"] = d.title;
    out["content_json"] = d.content_json;
    out["content_text"] = or_null(d.content_text);
    out["color_id"] = or_null(d.color_id);
    out["color_hex"] = or_null(d.color_hex);
    out["created_at"] = d.created_at;
    out["updated_at"] = d.updated_at;
    out["deleted_at"] = or_null(d.deleted_at);
    out["page_properties"] = or_null(d.page_properties);
    return out;
}

std::expected<DocumentInput, ArgError> read_document_input(Args const& args, std::string_view key) {
    auto value = args.value(key);
    if (!value)
        return std::unexpected(value.error());
    auto record = RecordReader::open(args, key, *value, "DocumentInput");
    if (!record)
        return std::unexpected(record.error());
    DocumentInput input;
    auto title = record->text("title");
    if (!title)
        return std::unexpected(title.error());
    auto content_json = record->text("content_json");
    if (!content_json)
        return std::unexpected(content_json.error());
    auto content_text = record->optional_text("content_text");
    if (!content_text)
        return std::unexpected(content_text.error());
    input.title = std::move(*title);
    input.content_json = std::move(*content_json);
    input.content_text = std::move(*content_text);
    return input;
}

std::expected<DocumentPatch, ArgError> read_document_patch(Args const& args, std::string_view key) {
    auto value = args.value(key);
    if (!value)
        return std::unexpected(value.error());
    auto record = RecordReader::open(args, key, *value, "DocumentPatch");
    if (!record)
        return std::unexpected(record.error());
    DocumentPatch patch;
    // Title and content: null reads as "leave", like an absent key.
    auto title = record->optional_text("title");
    if (!title)
        return std::unexpected(title.error());
    auto content_json = record->optional_text("content_json");
    if (!content_json)
        return std::unexpected(content_json.error());
    auto content_text = record->text_change("content_text");
    if (!content_text)
        return std::unexpected(content_text.error());
    auto color_id = record->int64_change("color_id");
    if (!color_id)
        return std::unexpected(color_id.error());
    auto color_hex = record->text_change("color_hex");
    if (!color_hex)
        return std::unexpected(color_hex.error());
    auto page_properties = record->text_change("page_properties");
    if (!page_properties)
        return std::unexpected(page_properties.error());
    patch.title = std::move(*title);
    patch.content_json = std::move(*content_json);
    patch.content_text = std::move(*content_text);
    patch.color_id = *color_id;
    patch.color_hex = std::move(*color_hex);
    patch.page_properties = std::move(*page_properties);
    return patch;
}

} // namespace varelix::scriva
