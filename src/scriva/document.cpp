// Document records: row mapping, JSON forms and the reading of the create and edit records.
#include "scriva/document.h"

#include "core/json_util.h"
#include "core/unicode_text.h"

#include <fmt/format.h>

namespace varelix::scriva {

namespace {

// A stored text that is not UTF-8 would reach the front end altered (each bad byte replaced),
// and its next save would write the alteration back: refuse the row instead.
std::optional<AppError> invalid_text(db::Row const& row, size_t index, std::string const& text) {
    if (is_valid_utf8(text))
        return std::nullopt;
    return AppError::db(fmt::format("Invalid UTF-8 text at index: {}, name: {}", index, row.column_name(index)));
}

std::optional<AppError> invalid_text(db::Row const& row, size_t index, std::optional<std::string> const& text) {
    return text ? invalid_text(row, index, *text) : std::nullopt;
}

} // namespace

std::expected<Document, AppError> map_document_row(db::Row const& row) {
    Document d;
    // Each getter refuses NULL in a required column and any other storage class.
    auto id = row.get<std::string>(0);
    if (!id)
        return std::unexpected(id.error());
    auto title = row.get<std::string>(1);
    if (!title)
        return std::unexpected(title.error());
    auto content_json = row.get<std::string>(2);
    if (!content_json)
        return std::unexpected(content_json.error());
    auto content_text = row.get<std::optional<std::string>>(3);
    if (!content_text)
        return std::unexpected(content_text.error());
    auto color_id = row.get<std::optional<int64_t>>(4);
    if (!color_id)
        return std::unexpected(color_id.error());
    auto created_at = row.get<int64_t>(5);
    if (!created_at)
        return std::unexpected(created_at.error());
    auto updated_at = row.get<int64_t>(6);
    if (!updated_at)
        return std::unexpected(updated_at.error());
    auto deleted_at = row.get<std::optional<int64_t>>(7);
    if (!deleted_at)
        return std::unexpected(deleted_at.error());
    auto page_properties = row.get<std::optional<std::string>>(8);
    if (!page_properties)
        return std::unexpected(page_properties.error());
    auto color_hex = row.get<std::optional<std::string>>(9);
    if (!color_hex)
        return std::unexpected(color_hex.error());
    for (auto failure : {invalid_text(row, 0, *id), invalid_text(row, 1, *title), invalid_text(row, 2, *content_json),
                         invalid_text(row, 3, *content_text), invalid_text(row, 8, *page_properties),
                         invalid_text(row, 9, *color_hex)})
        if (failure)
            return std::unexpected(*failure);
    d.id = std::move(*id);
    d.title = std::move(*title);
    d.content_json = std::move(*content_json);
    d.content_text = std::move(*content_text);
    d.color_id = *color_id;
    d.color_hex = std::move(*color_hex);
    d.created_at = *created_at;
    d.updated_at = *updated_at;
    d.deleted_at = *deleted_at;
    d.page_properties = std::move(*page_properties);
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

void to_json(nlohmann::ordered_json& out, Document const& document) { out = document_json(document); }

void from_json(nlohmann::ordered_json const& in, Document& document) {
    auto read = document_from_json(nlohmann::json(in));
    if (!read)
        throw nlohmann::json::other_error::create(501, read.error(), nullptr);
    document = std::move(*read);
}

std::expected<Document, std::string> document_from_json(nlohmann::json const& value) {
    if (!value.is_object())
        return std::unexpected("invalid type: " + describe_json_value(value) + ", expected struct Document");
    auto missing = [](std::string_view name) { return "missing field `" + std::string(name) + "`"; };
    auto wrong = [](nlohmann::json const& found, std::string_view expected) {
        return "invalid type: " + describe_json_value(found) + ", expected " + std::string(expected);
    };
    auto text = [&](std::string_view name, std::string& out) -> std::optional<std::string> {
        auto it = value.find(name);
        if (it == value.end())
            return missing(name);
        if (!it->is_string())
            return wrong(*it, "a string");
        out = it->get<std::string>();
        return std::nullopt;
    };
    auto integer = [&](std::string_view name, int64_t& out) -> std::optional<std::string> {
        auto it = value.find(name);
        if (it == value.end())
            return missing(name);
        if (!it->is_number_integer())
            return wrong(*it, "i64");
        out = it->get<int64_t>();
        return std::nullopt;
    };
    auto optional_text = [&](std::string_view name, std::optional<std::string>& out) -> std::optional<std::string> {
        auto it = value.find(name);
        if (it == value.end() || it->is_null())
            return std::nullopt;
        if (!it->is_string())
            return wrong(*it, "a string");
        out = it->get<std::string>();
        return std::nullopt;
    };
    auto optional_integer = [&](std::string_view name, std::optional<int64_t>& out) -> std::optional<std::string> {
        auto it = value.find(name);
        if (it == value.end() || it->is_null())
            return std::nullopt;
        if (!it->is_number_integer())
            return wrong(*it, "i64");
        out = it->get<int64_t>();
        return std::nullopt;
    };
    Document d;
    for (auto failure : {text("id", d.id), text("title", d.title), text("content_json", d.content_json),
                         optional_text("content_text", d.content_text), optional_integer("color_id", d.color_id),
                         optional_text("color_hex", d.color_hex), integer("created_at", d.created_at),
                         integer("updated_at", d.updated_at), optional_integer("deleted_at", d.deleted_at),
                         optional_text("page_properties", d.page_properties)})
        if (failure)
            return std::unexpected(*failure);
    return d;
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
