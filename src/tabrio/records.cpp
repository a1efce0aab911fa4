// Row mappings of the store's records: columns read in SELECT order, each with its
// declared type, the first mismatch failing the whole record.
#include "tabrio/records.h"

#include <utility>

namespace varelix::tabrio {

namespace {

// Reads the row's columns one after the other; after a failure it reads nothing more and
// keeps the first error.
class ColumnCursor {
public:
    explicit ColumnCursor(db::Row const& row) : m_row(row) {}

    template <typename T>
    ColumnCursor& operator>>(T& out) {
        if (m_error)
            return *this;
        auto value = m_row.get<T>(m_next++);
        if (value)
            out = std::move(*value);
        else
            m_error = value.error();
        return *this;
    }

    template <typename Record>
    [[nodiscard]] std::expected<Record, AppError> finish(Record record) {
        if (m_error)
            return std::unexpected(*m_error);
        return record;
    }

private:
    db::Row const& m_row;
    size_t m_next = 0;
    std::optional<AppError> m_error;
};

} // namespace

std::expected<Spreadsheet, AppError> spreadsheet_from_row(db::Row const& row) {
    Spreadsheet s;
    ColumnCursor columns(row);
    columns >> s.id >> s.name >> s.description >> s.created_at >> s.updated_at >> s.last_opened_at >>
        s.active_sheet_id;
    return columns.finish(std::move(s));
}

std::expected<Sheet, AppError> sheet_from_row(db::Row const& row) {
    Sheet s;
    ColumnCursor columns(row);
    columns >> s.id >> s.spreadsheet_id >> s.name >> s.order_index >> s.row_count >> s.col_count >> s.color_id >>
        s.created_at >> s.updated_at >> s.color_hex;
    return columns.finish(std::move(s));
}

std::expected<Cell, AppError> cell_from_row(db::Row const& row) {
    Cell c;
    ColumnCursor columns(row);
    columns >> c.sheet_id >> c.row >> c.col >> c.value >> c.formatted_value >> c.data_type >> c.created_at >>
        c.updated_at;
    return columns.finish(std::move(c));
}

std::expected<CellMetadata, AppError> cell_metadata_from_row(db::Row const& row) {
    CellMetadata m;
    ColumnCursor columns(row);
    columns >> m.sheet_id >> m.row >> m.col >> m.color_id >> m.bg_color_id >> m.font_weight >> m.font_style >>
        m.text_align >> m.number_format >> m.color_hex >> m.bg_color_hex;
    return columns.finish(std::move(m));
}

std::expected<SheetSetting, AppError> sheet_setting_from_row(db::Row const& row) {
    SheetSetting s;
    ColumnCursor columns(row);
    columns >> s.key >> s.value_json;
    return columns.finish(std::move(s));
}

std::expected<NamedRange, AppError> named_range_from_row(db::Row const& row) {
    NamedRange r;
    ColumnCursor columns(row);
    columns >> r.id >> r.spreadsheet_id >> r.sheet_id >> r.name >> r.range_ref >> r.description >> r.created_at >>
        r.updated_at;
    return columns.finish(std::move(r));
}

} // namespace varelix::tabrio
