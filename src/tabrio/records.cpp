// Row mappings of the store's records: columns read in SELECT order, each with its
// declared type and stored text checked, the first fault failing the whole record.
#include "tabrio/records.h"

#include "db/read_columns.h"

#include <utility>

namespace varelix::tabrio {

namespace {

// Fills a record from one database row and hands it on only if the whole read succeeded. Each
// mapping passes its fields to db::read_columns by position, so their order must match the column
// list of the SELECT, not the order of the struct's members. The shared helper then returns the
// filled record or the read's error, dropping a partly filled record.
template <typename Record>
std::expected<Record, AppError> mapped(std::expected<void, AppError> const& read, Record record) {
    if (!read)
        return std::unexpected(read.error());
    return record;
}

} // namespace

std::expected<Spreadsheet, AppError> spreadsheet_from_row(db::Row const& row) {
    Spreadsheet s;
    auto read = db::read_columns(row, s.id, s.name, s.description, s.created_at, s.updated_at, s.last_opened_at,
                                 s.active_sheet_id);
    return mapped(read, std::move(s));
}

std::expected<Sheet, AppError> sheet_from_row(db::Row const& row) {
    Sheet s;
    // color_hex is read last, after updated_at, as in sheet_columns, although the struct declares
    // it next to color_id.
    auto read = db::read_columns(row, s.id, s.spreadsheet_id, s.name, s.order_index, s.row_count, s.col_count,
                                 s.color_id, s.created_at, s.updated_at, s.color_hex);
    return mapped(read, std::move(s));
}

std::expected<Cell, AppError> cell_from_row(db::Row const& row) {
    Cell c;
    auto read = db::read_columns(row, c.sheet_id, c.row, c.col, c.value, c.formatted_value, c.data_type, c.created_at,
                                 c.updated_at);
    return mapped(read, std::move(c));
}

std::expected<CellMetadata, AppError> cell_metadata_from_row(db::Row const& row) {
    CellMetadata m;
    // The two hex colours close the list, as in cell_metadata_columns; moving one here means
    // moving it there too.
    auto read = db::read_columns(row, m.sheet_id, m.row, m.col, m.color_id, m.bg_color_id, m.font_weight, m.font_style,
                                 m.text_align, m.number_format, m.color_hex, m.bg_color_hex);
    return mapped(read, std::move(m));
}

std::expected<SheetSetting, AppError> sheet_setting_from_row(db::Row const& row) {
    SheetSetting s;
    // records.h has no column list for settings, so a SELECT feeding this mapping must itself name
    // the key first and the JSON text second.
    auto read = db::read_columns(row, s.key, s.value_json);
    return mapped(read, std::move(s));
}

std::expected<NamedRange, AppError> named_range_from_row(db::Row const& row) {
    NamedRange r;
    auto read = db::read_columns(row, r.id, r.spreadsheet_id, r.sheet_id, r.name, r.range_ref, r.description,
                                 r.created_at, r.updated_at);
    return mapped(read, std::move(r));
}

} // namespace varelix::tabrio
