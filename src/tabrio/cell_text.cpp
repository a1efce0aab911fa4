// Cells as JSON text (see cell_text.h).
#include "tabrio/cell_text.h"

#include "core/unicode_text.h"

namespace varelix::tabrio {

namespace {

// Whether a stored text reads as the store's reader reads it (valid UTF-8); a text of
// ASCII alone needs no closer look.
bool readable_text(std::string_view text) {
    // The cast matters where char is signed: the first byte of "é", 0xC3, would be negative there
    // and pass for ASCII.
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return is_valid_utf8(text);
    return true;
}

} // namespace

// Column numbers follow the order sheet_id, row, col, value, formatted_value, data_type,
// created_at, updated_at; a change to cell_columns has to be repeated here. The texts are views
// into the row, so use them before the walk moves on.
std::optional<CellFields> stored_cell_fields(db::RowView const& row) {
    using Kind = db::RowView::Kind;
    bool as_stored = true;
    auto required_text = [&](int column) {
        if (row.kind(column) != Kind::Text)
            as_stored = false;
        return row.text(column);
    };
    // Null is allowed and stays apart from an empty text; any other type than Text clears the flag
    // through required_text.
    auto optional_text = [&](int column) -> std::optional<std::string_view> {
        if (row.kind(column) == Kind::Null)
            return std::nullopt;
        return required_text(column);
    };
    auto integer = [&](int column) {
        if (row.kind(column) != Kind::Integer)
            as_stored = false;
        return row.integer(column);
    };
    CellFields cell{required_text(0), integer(1),       integer(2), optional_text(3),
                    optional_text(4), required_text(5), integer(6), integer(7)};
    // An absent text is checked as an empty one, which passes. The byte scans run only once the
    // column types are right.
    if (!as_stored || !readable_text(cell.sheet_id) || !readable_text(cell.value.value_or("")) ||
        !readable_text(cell.formatted_value.value_or("")) || !readable_text(cell.data_type))
        return std::nullopt;
    return cell;
}

// Here row, col and value are columns 0, 1 and 2, unlike in the full listing, so a row must go to
// the reader that fits its statement.
std::optional<CellFields> stored_cell_text_fields(db::RowView const& row) {
    using Kind = db::RowView::Kind;
    auto const value_kind = row.kind(2);
    if (row.kind(0) != Kind::Integer || row.kind(1) != Kind::Integer ||
        (value_kind != Kind::Text && value_kind != Kind::Null))
        return std::nullopt;
    CellFields cell;
    cell.row = row.integer(0);
    cell.col = row.integer(1);
    if (value_kind == Kind::Text) {
        cell.value = row.text(2);
        if (!readable_text(*cell.value))
            return std::nullopt;
    }
    return cell;
}

void write_cell(JsonText& out, CellFields const& c) {
    // An absent text is written as a null member instead of being left out, so each object has the
    // same eight members.
    auto optional_text = [&](std::string_view key, std::optional<std::string_view> value) {
        if (value)
            out.text(key, *value);
        else
            out.null(key);
    };
    out.open_object();
    out.text("sheet_id", c.sheet_id);
    out.integer("row", c.row);
    out.integer("col", c.col);
    optional_text("value", c.value);
    optional_text("formatted_value", c.formatted_value);
    out.text("data_type", c.data_type);
    out.integer("created_at", c.created_at);
    out.integer("updated_at", c.updated_at);
    out.close_object();
}

// Array elements have no name, hence the empty keys. Row 4, column 2 with "ab" gives [4,2,"ab"].
void write_cell_text(JsonText& out, CellFields const& c) {
    out.open_array();
    out.integer({}, c.row);
    out.integer({}, c.col);
    if (c.value)
        out.text({}, *c.value);
    else
        out.null({});
    out.close_array();
}

} // namespace varelix::tabrio
