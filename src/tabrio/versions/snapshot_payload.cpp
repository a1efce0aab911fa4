// Version payload text (see snapshot_payload.h).
#include "tabrio/versions/snapshot_payload.h"

#include "core/json_text.h"
#include "tabrio/record_json.h"
#include "tabrio/strict_json.h"

namespace varelix::tabrio {

namespace {

// The record members in the order of the record types, written as the store reads them.
void write_spreadsheet(JsonText& out, Spreadsheet const& s) {
    out.open_object("spreadsheet");
    out.text("id", s.id);
    out.text("name", s.name);
    out.optional_text("description", s.description);
    out.integer("created_at", s.created_at);
    out.integer("updated_at", s.updated_at);
    out.optional_integer("last_opened_at", s.last_opened_at);
    out.optional_text("active_sheet_id", s.active_sheet_id);
    out.close_object();
}

void write_sheet(JsonText& out, Sheet const& s) {
    out.open_object();
    out.text("id", s.id);
    out.text("spreadsheet_id", s.spreadsheet_id);
    out.text("name", s.name);
    out.integer("order_index", s.order_index);
    out.integer("row_count", s.row_count);
    out.integer("col_count", s.col_count);
    out.optional_integer("color_id", s.color_id);
    out.optional_text("color_hex", s.color_hex);
    out.integer("created_at", s.created_at);
    out.integer("updated_at", s.updated_at);
    out.close_object();
}

void write_cell(JsonText& out, Cell const& c) {
    out.open_object();
    out.text("sheet_id", c.sheet_id);
    out.integer("row", c.row);
    out.integer("col", c.col);
    out.optional_text("value", c.value);
    out.optional_text("formatted_value", c.formatted_value);
    out.text("data_type", c.data_type);
    out.integer("created_at", c.created_at);
    out.integer("updated_at", c.updated_at);
    out.close_object();
}

void write_cell_metadata(JsonText& out, CellMetadata const& m) {
    out.open_object();
    out.text("sheet_id", m.sheet_id);
    out.integer("row", m.row);
    out.integer("col", m.col);
    out.optional_integer("color_id", m.color_id);
    out.optional_integer("bg_color_id", m.bg_color_id);
    out.optional_text("color_hex", m.color_hex);
    out.optional_text("bg_color_hex", m.bg_color_hex);
    out.optional_text("font_weight", m.font_weight);
    out.optional_text("font_style", m.font_style);
    out.optional_text("text_align", m.text_align);
    out.optional_text("number_format", m.number_format);
    out.close_object();
}

nlohmann::ordered_json snapshot_sheet_setting_json(SnapshotSheetSetting const& setting) {
    nlohmann::ordered_json out;
    out["sheet_id"] = setting.sheet_id;
    out["key"] = setting.key;
    out["value_json"] = setting.value_json;
    return out;
}

// A payload with a text that is not UTF-8 cannot be written: the JSON library's own
// writer, given the same records, names the offending byte.
CommandError unwritable_payload(SnapshotPayload const& payload) {
    nlohmann::ordered_json out;
    out["spreadsheet"] = spreadsheet_json(payload.spreadsheet);
    out["sheets"] = json_array(payload.sheets, &sheet_json);
    out["cells"] = json_array(payload.cells, &cell_json);
    if (payload.cell_metadata)
        out["cell_metadata"] = json_array(*payload.cell_metadata, &cell_metadata_json);
    if (payload.sheet_settings)
        out["sheet_settings"] = json_array(*payload.sheet_settings, &snapshot_sheet_setting_json);
    if (payload.spreadsheet_settings)
        out["spreadsheet_settings"] = json_array(*payload.spreadsheet_settings, &sheet_setting_json);
    try {
        (void)out.dump();
    } catch (nlohmann::json::exception const& error) {
        return CommandError::internal(std::string("serialize snapshot: ") + error.what());
    }
    return CommandError::internal("serialize snapshot: invalid UTF-8");
}

using Reason = std::string;

// Assigns a read member to its field, or keeps the first reason.
struct FieldReader {
    StrictRecord const& record;
    std::optional<Reason> fault;

    void text(std::string_view key, std::string& into) { take(record.text(key), into); }
    void optional_text(std::string_view key, std::optional<std::string>& into) {
        take(record.optional_text(key), into);
    }
    void int64(std::string_view key, int64_t& into) { take(record.int64(key), into); }
    void optional_int64(std::string_view key, std::optional<int64_t>& into) { take(record.optional_int64(key), into); }

    template <typename T, typename Field>
    void take(std::expected<T, Reason> read, Field& into) {
        if (fault)
            return;
        if (!read)
            fault = std::move(read.error());
        else
            into = std::move(*read);
    }
};

template <typename T>
std::expected<T, Reason> finish(FieldReader const& fields, T record) {
    if (fields.fault)
        return std::unexpected(*fields.fault);
    return record;
}

std::expected<Spreadsheet, Reason> read_spreadsheet(nlohmann::json const& value) {
    auto record = StrictRecord::open(value, "Spreadsheet");
    if (!record)
        return std::unexpected(record.error());
    Spreadsheet s;
    FieldReader f{*record, {}};
    f.text("id", s.id);
    f.text("name", s.name);
    f.optional_text("description", s.description);
    f.int64("created_at", s.created_at);
    f.int64("updated_at", s.updated_at);
    f.optional_int64("last_opened_at", s.last_opened_at);
    f.optional_text("active_sheet_id", s.active_sheet_id);
    return finish(f, std::move(s));
}

std::expected<Sheet, Reason> read_sheet(nlohmann::json const& value) {
    auto record = StrictRecord::open(value, "Sheet");
    if (!record)
        return std::unexpected(record.error());
    Sheet s;
    FieldReader f{*record, {}};
    f.text("id", s.id);
    f.text("spreadsheet_id", s.spreadsheet_id);
    f.text("name", s.name);
    f.int64("order_index", s.order_index);
    f.int64("row_count", s.row_count);
    f.int64("col_count", s.col_count);
    f.optional_int64("color_id", s.color_id);
    f.optional_text("color_hex", s.color_hex);
    f.int64("created_at", s.created_at);
    f.int64("updated_at", s.updated_at);
    return finish(f, std::move(s));
}

std::expected<Cell, Reason> read_cell(nlohmann::json const& value) {
    auto record = StrictRecord::open(value, "Cell");
    if (!record)
        return std::unexpected(record.error());
    Cell c;
    FieldReader f{*record, {}};
    f.text("sheet_id", c.sheet_id);
    f.int64("row", c.row);
    f.int64("col", c.col);
    f.optional_text("value", c.value);
    f.optional_text("formatted_value", c.formatted_value);
    f.text("data_type", c.data_type);
    f.int64("created_at", c.created_at);
    f.int64("updated_at", c.updated_at);
    return finish(f, std::move(c));
}

std::expected<CellMetadata, Reason> read_cell_metadata(nlohmann::json const& value) {
    auto record = StrictRecord::open(value, "CellMetadata");
    if (!record)
        return std::unexpected(record.error());
    CellMetadata m;
    FieldReader f{*record, {}};
    f.text("sheet_id", m.sheet_id);
    f.int64("row", m.row);
    f.int64("col", m.col);
    f.optional_int64("color_id", m.color_id);
    f.optional_int64("bg_color_id", m.bg_color_id);
    f.optional_text("color_hex", m.color_hex);
    f.optional_text("bg_color_hex", m.bg_color_hex);
    f.optional_text("font_weight", m.font_weight);
    f.optional_text("font_style", m.font_style);
    f.optional_text("text_align", m.text_align);
    f.optional_text("number_format", m.number_format);
    return finish(f, std::move(m));
}

std::expected<SnapshotSheetSetting, Reason> read_snapshot_sheet_setting(nlohmann::json const& value) {
    auto record = StrictRecord::open(value, "SnapshotSheetSetting");
    if (!record)
        return std::unexpected(record.error());
    SnapshotSheetSetting s;
    FieldReader f{*record, {}};
    f.text("sheet_id", s.sheet_id);
    f.text("key", s.key);
    f.text("value_json", s.value_json);
    return finish(f, std::move(s));
}

std::expected<SheetSetting, Reason> read_sheet_setting(nlohmann::json const& value) {
    auto record = StrictRecord::open(value, "SheetSetting");
    if (!record)
        return std::unexpected(record.error());
    SheetSetting s;
    FieldReader f{*record, {}};
    f.text("key", s.key);
    f.text("value_json", s.value_json);
    return finish(f, std::move(s));
}

// An optional list member read element by element: absent or null stays absent.
template <typename T, typename Read>
std::expected<std::optional<std::vector<T>>, Reason> read_optional_list(StrictRecord const& record,
                                                                        std::string_view key, Read read) {
    auto items = record.optional_list(key);
    if (!items)
        return std::unexpected(std::move(items.error()));
    if (!*items)
        return std::optional<std::vector<T>>{};
    auto read_items = read_each<T>(**items, read);
    if (!read_items)
        return std::unexpected(std::move(read_items.error()));
    return std::optional<std::vector<T>>(std::move(*read_items));
}

template <typename T, typename Read>
std::expected<std::vector<T>, Reason> read_required_list(StrictRecord const& record, std::string_view key, Read read) {
    auto items = record.list(key);
    if (!items)
        return std::unexpected(std::move(items.error()));
    return read_each<T>(*items, read);
}

} // namespace

std::expected<std::string, CommandError> write_snapshot_payload_json(SnapshotPayload const& payload) {
    JsonText out;
    out.reserve(256 + payload.cells.size() * 160);
    out.open_object();
    write_spreadsheet(out, payload.spreadsheet);
    out.open_array("sheets");
    for (auto const& sheet : payload.sheets)
        write_sheet(out, sheet);
    out.close_array();
    out.open_array("cells");
    for (auto const& cell : payload.cells)
        write_cell(out, cell);
    out.close_array();
    if (payload.cell_metadata) {
        out.open_array("cell_metadata");
        for (auto const& metadata : *payload.cell_metadata)
            write_cell_metadata(out, metadata);
        out.close_array();
    }
    if (payload.sheet_settings) {
        out.open_array("sheet_settings");
        for (auto const& setting : *payload.sheet_settings) {
            out.open_object();
            out.text("sheet_id", setting.sheet_id);
            out.text("key", setting.key);
            out.text("value_json", setting.value_json);
            out.close_object();
        }
        out.close_array();
    }
    if (payload.spreadsheet_settings) {
        out.open_array("spreadsheet_settings");
        for (auto const& setting : *payload.spreadsheet_settings) {
            out.open_object();
            out.text("key", setting.key);
            out.text("value_json", setting.value_json);
            out.close_object();
        }
        out.close_array();
    }
    out.close_object();
    if (out.failed())
        return std::unexpected(unwritable_payload(payload));
    return out.take();
}

std::expected<SnapshotPayload, std::string> read_snapshot_payload(std::string_view text) {
    auto parsed = parse_strict_json(text);
    if (!parsed)
        return std::unexpected(std::move(parsed.error()));
    auto record = StrictRecord::open(*parsed, "SnapshotPayload");
    if (!record)
        return std::unexpected(std::move(record.error()));
    auto const* spreadsheet_value = parsed->contains("spreadsheet") ? &parsed->at("spreadsheet") : nullptr;
    if (!spreadsheet_value || spreadsheet_value->is_null())
        return std::unexpected(std::string("missing field `spreadsheet` in SnapshotPayload"));
    SnapshotPayload payload;
    auto spreadsheet = read_spreadsheet(*spreadsheet_value);
    if (!spreadsheet)
        return std::unexpected(std::move(spreadsheet.error()));
    payload.spreadsheet = std::move(*spreadsheet);
    auto sheets = read_required_list<Sheet>(*record, "sheets", read_sheet);
    if (!sheets)
        return std::unexpected(std::move(sheets.error()));
    payload.sheets = std::move(*sheets);
    auto cells = read_required_list<Cell>(*record, "cells", read_cell);
    if (!cells)
        return std::unexpected(std::move(cells.error()));
    payload.cells = std::move(*cells);
    auto metadata = read_optional_list<CellMetadata>(*record, "cell_metadata", read_cell_metadata);
    if (!metadata)
        return std::unexpected(std::move(metadata.error()));
    payload.cell_metadata = std::move(*metadata);
    auto sheet_settings =
        read_optional_list<SnapshotSheetSetting>(*record, "sheet_settings", read_snapshot_sheet_setting);
    if (!sheet_settings)
        return std::unexpected(std::move(sheet_settings.error()));
    payload.sheet_settings = std::move(*sheet_settings);
    auto settings = read_optional_list<SheetSetting>(*record, "spreadsheet_settings", read_sheet_setting);
    if (!settings)
        return std::unexpected(std::move(settings.error()));
    payload.spreadsheet_settings = std::move(*settings);
    return payload;
}

} // namespace varelix::tabrio
