// JSON forms of the store's records (see record_json.h).
#include "tabrio/record_json.h"

#include "core/json_util.h"

namespace varelix::tabrio {

// Turns store records into ordered_json values, which keep keys in the order of first assignment,
// so the sequence of statements in a function is the sequence seen in the output. Optional fields
// go through or_null so that an absent value still yields its key. The composite form is built
// from the single-record writers, which share no state and only read their argument.
nlohmann::ordered_json spreadsheet_json(Spreadsheet const& s) {
    nlohmann::ordered_json out;
    out["id"] = s.id;
    out["name"] = s.name;
    out["description"] = or_null(s.description);
    out["created_at"] = s.created_at;
    out["updated_at"] = s.updated_at;
    out["last_opened_at"] = or_null(s.last_opened_at);
    out["active_sheet_id"] = or_null(s.active_sheet_id);
    return out;
}

nlohmann::ordered_json sheet_json(Sheet const& s) {
    nlohmann::ordered_json out;
    out["id"] = s.id;
    out["spreadsheet_id"] = s.spreadsheet_id;
    out["name"] = s.name;
    out["order_index"] = s.order_index;
    out["row_count"] = s.row_count;
    out["col_count"] = s.col_count;
    out["color_id"] = or_null(s.color_id);
    out["color_hex"] = or_null(s.color_hex);
    out["created_at"] = s.created_at;
    out["updated_at"] = s.updated_at;
    return out;
}

nlohmann::ordered_json spreadsheet_with_sheets_json(SpreadsheetWithSheets const& found) {
    nlohmann::ordered_json out;
    out["spreadsheet"] = spreadsheet_json(found.spreadsheet);
    // Passing sheet_json as the writer keeps the sheets in the vector's order; an empty vector
    // gives [] rather than null.
    out["sheets"] = json_array(found.sheets, &sheet_json);
    return out;
}

nlohmann::ordered_json cell_json(Cell const& c) {
    nlohmann::ordered_json out;
    out["sheet_id"] = c.sheet_id;
    out["row"] = c.row;
    out["col"] = c.col;
    out["value"] = or_null(c.value);
    out["formatted_value"] = or_null(c.formatted_value);
    out["data_type"] = c.data_type;
    out["created_at"] = c.created_at;
    out["updated_at"] = c.updated_at;
    return out;
}

nlohmann::ordered_json cell_text_json(Cell const& c) {
    // The array has three elements even for an empty cell: row 2, column 0 without a value gives
    // [2, 0, null].
    return nlohmann::ordered_json::array({c.row, c.col, or_null(c.value)});
}

nlohmann::ordered_json cell_metadata_json(CellMetadata const& m) {
    nlohmann::ordered_json out;
    out["sheet_id"] = m.sheet_id;
    out["row"] = m.row;
    out["col"] = m.col;
    out["color_id"] = or_null(m.color_id);
    out["bg_color_id"] = or_null(m.bg_color_id);
    out["color_hex"] = or_null(m.color_hex);
    out["bg_color_hex"] = or_null(m.bg_color_hex);
    out["font_weight"] = or_null(m.font_weight);
    out["font_style"] = or_null(m.font_style);
    out["text_align"] = or_null(m.text_align);
    out["number_format"] = or_null(m.number_format);
    return out;
}

nlohmann::ordered_json sheet_setting_json(SheetSetting const& s) {
    nlohmann::ordered_json out;
    out["key"] = s.key;
    // The setting's JSON stays text: a stored {"a":1} goes out as a string with its quotes
    // escaped, so a reader has to parse it a second time.
    out["value_json"] = s.value_json;
    return out;
}

} // namespace varelix::tabrio
