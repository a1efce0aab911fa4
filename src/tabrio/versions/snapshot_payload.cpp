// Version payload text (see snapshot_payload.h); the reading is in payload_reading.cpp.
#include "tabrio/versions/snapshot_payload.h"

#include "core/json_text.h"
#include "tabrio/record_json.h"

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

// Opens an object without a key, so it must be called while an array is open; the constructor does
// this between opening and closing "sheets".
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

// Used only on the failure path. Its keys match those finish() writes for a sheet setting, so the
// rebuilt document holds the same texts as the one that failed.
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
    // The whole payload is built a second time as a JSON tree, a cost paid only once the streamed
    // text has already failed.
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
    // Reached when the given records serialize without error, as when the bad text came in through
    // cell() or formatting() and is not among the records passed to finish().
    return CommandError::internal("serialize snapshot: invalid UTF-8");
}

} // namespace

SnapshotPayloadText::SnapshotPayloadText(Spreadsheet const& spreadsheet, std::vector<Sheet> const& sheets,
                                         size_t reserve_bytes) {
    m_out.reserve(reserve_bytes);
    m_out.open_object();
    write_spreadsheet(m_out, spreadsheet);
    // Measured after the workbook object is closed and before any text can be forgotten, so it is
    // an offset from the very start of the payload.
    m_content_from = m_out.written().size();
    m_out.open_array("sheets");
    for (auto const& sheet : sheets)
        write_sheet(m_out, sheet);
    m_out.close_array();
    m_out.open_array("cells");
}

// Valid only until begin_formatting() or finish(): the constructor leaves the "cells" array open,
// and a later cell would land in another list.
void SnapshotPayloadText::cell(CellFields const& c) { write_cell(m_out, c); }

// Call at most once, after the last cell. A second call would repeat the "cell_metadata" key, and
// the reader refuses a key given twice.
void SnapshotPayloadText::begin_formatting() {
    m_out.close_array();
    m_out.open_array("cell_metadata");
    m_formatting_streamed = true;
}

void SnapshotPayloadText::formatting(CellMetadata const& m) { write_cell_metadata(m_out, m); }

std::expected<std::string, CommandError> SnapshotPayloadText::finish(SnapshotPayload const& parts) {
    // Closes the one array still open: "cell_metadata" if begin_formatting() was called, otherwise
    // "cells".
    m_out.close_array();
    // Formatting already streamed takes precedence over the records. An absent list leaves its key
    // out, and a restore then keeps the current formatting of the sheets it brings back; an empty
    // list is written as [] and restores to no formatting.
    if (!m_formatting_streamed && parts.cell_metadata) {
        m_out.open_array("cell_metadata");
        for (auto const& metadata : *parts.cell_metadata)
            write_cell_metadata(m_out, metadata);
        m_out.close_array();
    }
    if (parts.sheet_settings) {
        m_out.open_array("sheet_settings");
        for (auto const& setting : *parts.sheet_settings) {
            m_out.open_object();
            m_out.text("sheet_id", setting.sheet_id);
            m_out.text("key", setting.key);
            // The setting's JSON goes in as a string, not as nested JSON, and the restore stores
            // that string back unchanged.
            m_out.text("value_json", setting.value_json);
            m_out.close_object();
        }
        m_out.close_array();
    }
    if (parts.spreadsheet_settings) {
        m_out.open_array("spreadsheet_settings");
        for (auto const& setting : *parts.spreadsheet_settings) {
            m_out.open_object();
            m_out.text("key", setting.key);
            m_out.text("value_json", setting.value_json);
            m_out.close_object();
        }
        m_out.close_array();
    }
    m_out.close_object();
    // Checked once at the end, since a bad text does not stop the writing; a caller that consumes
    // pieces through written() can ask failed() earlier.
    if (m_out.failed())
        return std::unexpected(unwritable_payload(parts));
    return m_out.take();
}

std::expected<std::string, CommandError> write_snapshot_payload_json(SnapshotPayload const& payload) {
    // The size is only a reservation guess: 1,000 cells reserve 256 + 160,000 = 160,256 bytes,
    // with sheets and formatting not counted.
    SnapshotPayloadText text(payload.spreadsheet, payload.sheets, 256 + payload.cells.size() * 160);
    for (auto const& c : payload.cells)
        text.cell({c.sheet_id, c.row, c.col, c.value, c.formatted_value, c.data_type, c.created_at, c.updated_at});
    return text.finish(payload);
}

} // namespace varelix::tabrio
