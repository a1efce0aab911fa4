// JSON forms and argument records of the store (see wire.h).
#include "tabrio/wire.h"

#include "core/json_util.h"
#include "ipc/record_reader.h"

namespace varelix::tabrio {

// ordered_json keeps members in the order they are first assigned, so the order of these lines is
// the order in the JSON text. The sheet_id and description keys are assigned unconditionally, so
// both keys are present whether or not the range has a value for them.
nlohmann::ordered_json named_range_json(NamedRange const& r) {
    nlohmann::ordered_json out;
    out["id"] = r.id;
    out["spreadsheet_id"] = r.spreadsheet_id;
    out["sheet_id"] = or_null(r.sheet_id);
    out["name"] = r.name;
    out["range_ref"] = r.range_ref;
    out["description"] = or_null(r.description);
    out["created_at"] = r.created_at;
    out["updated_at"] = r.updated_at;
    return out;
}

// The deleted cells and formatting are turned into JSON element by element with the same cell_json
// and cell_metadata_json functions named here, so a change to either form shows up in this answer
// too.
nlohmann::ordered_json structural_change_result_json(StructuralChangeResult const& result) {
    nlohmann::ordered_json out;
    out["deleted_cells"] = json_array(result.deleted_cells, &cell_json);
    out["deleted_metadata"] = json_array(result.deleted_metadata, &cell_metadata_json);
    out["sheet"] = sheet_json(result.sheet);
    return out;
}

// The snapshot is taken by value so that its payload, which can be megabytes long, can be moved
// into the JSON instead of copied. A caller that is done with its snapshot should move it in.
nlohmann::ordered_json spreadsheet_snapshot_json(SpreadsheetSnapshot s, VersionPayloads payloads) {
    nlohmann::ordered_json out;
    out["id"] = s.id;
    out["spreadsheet_id"] = s.spreadsheet_id;
    out["name"] = s.name;
    // Without the payload the key is left out altogether, not written as an empty string. The list
    // query without payloads selects '' for that column, and this test keeps that filler from
    // looking like a real, empty payload.
    if (payloads == VersionPayloads::Included)
        out["payload_json"] = std::move(s.payload_json);
    out["label"] = or_null(s.label);
    out["snapshot_at"] = s.snapshot_at;
    out["kind"] = s.kind;
    return out;
}

namespace {

// T cannot be deduced from the error, so each caller names the result type it returns. This
// carries an ArgError from an expected of one type into an expected of another.
template <typename T>
std::expected<T, ArgError> fail_with(ArgError error) {
    return std::unexpected(std::move(error));
}

// Reads one cell in its record form, with named members. Members are read one after another and
// the first that fails ends the reading, so the order here decides which error is reported when
// several are wrong.
std::expected<CellInput, ArgError> cell_input_of(Args const& args, std::string_view key, nlohmann::json const& value) {
    auto record = RecordReader::open(args, key, value, "CellInput");
    if (!record)
        return fail_with<CellInput>(record.error());
    CellInput input;
    auto row = record->int64("row");
    if (!row)
        return fail_with<CellInput>(row.error());
    auto col = record->int64("col");
    if (!col)
        return fail_with<CellInput>(col.error());
    auto cell_value = record->optional_text_taken("value");
    if (!cell_value)
        return fail_with<CellInput>(cell_value.error());
    // The record form names its fallback type here. The compact forms do not pass through this
    // line: with no type given they leave the default of CellInput's own data_type member in
    // place, so the two defaults have to be kept in step.
    auto data_type = record->text_or("data_type", "text");
    if (!data_type)
        return fail_with<CellInput>(data_type.error());
    return CellInput{*row, *col, std::move(*cell_value), std::move(*data_type)};
}

// Shared by read_cell_metadata and by the metadata_writes list of a structural change, so a rule
// changed here changes both. The key is used for errors and the value is the record itself, which
// may lie deeper in the argument than the key says.
std::expected<CellMetadata, ArgError> cell_metadata_of(Args const& args, std::string_view key,
                                                       nlohmann::json const& value) {
    auto record = RecordReader::open(args, key, value, "CellMetadata");
    if (!record)
        return fail_with<CellMetadata>(record.error());
    CellMetadata m;
    auto sheet_id = record->text("sheet_id");
    if (!sheet_id)
        return fail_with<CellMetadata>(sheet_id.error());
    m.sheet_id = std::move(*sheet_id);
    // A braced list needs a single pair type, which is why the required integers, the optional
    // integers and the optional texts each have a loop of their own. Each pair joins a member's
    // name to the address of its field in m; a new member goes into the loop whose field type it
    // shares.
    for (auto [name, out] : {std::pair{"row", &m.row}, std::pair{"col", &m.col}}) {
        auto number = record->int64(name);
        if (!number)
            return fail_with<CellMetadata>(number.error());
        *out = *number;
    }
    for (auto [name, out] : {std::pair{"color_id", &m.color_id}, std::pair{"bg_color_id", &m.bg_color_id}}) {
        auto number = record->optional_int64(name);
        if (!number)
            return fail_with<CellMetadata>(number.error());
        *out = *number;
    }
    for (auto [name, out] : {std::pair{"color_hex", &m.color_hex}, std::pair{"bg_color_hex", &m.bg_color_hex},
                             std::pair{"font_weight", &m.font_weight}, std::pair{"font_style", &m.font_style},
                             std::pair{"text_align", &m.text_align}, std::pair{"number_format", &m.number_format}}) {
        auto text = record->optional_text(name);
        if (!text)
            return fail_with<CellMetadata>(text.error());
        *out = std::move(*text);
    }
    return m;
}

// Unlike a CellInput, each write names its own sheet, and its data_type stays optional: no "text"
// is filled in here, so the code that applies the write can still tell that no type was given.
std::expected<StructuralCellWrite, ArgError> cell_write_of(Args const& args, std::string_view key,
                                                           nlohmann::json const& value) {
    auto record = RecordReader::open(args, key, value, "StructuralCellWrite");
    if (!record)
        return fail_with<StructuralCellWrite>(record.error());
    StructuralCellWrite write;
    auto sheet_id = record->text("sheet_id");
    if (!sheet_id)
        return fail_with<StructuralCellWrite>(sheet_id.error());
    auto row = record->int64("row");
    if (!row)
        return fail_with<StructuralCellWrite>(row.error());
    auto col = record->int64("col");
    if (!col)
        return fail_with<StructuralCellWrite>(col.error());
    auto cell_value = record->optional_text("value");
    if (!cell_value)
        return fail_with<StructuralCellWrite>(cell_value.error());
    auto data_type = record->optional_text("data_type");
    if (!data_type)
        return fail_with<StructuralCellWrite>(data_type.error());
    return StructuralCellWrite{std::move(*sheet_id), *row, *col, std::move(*cell_value), std::move(*data_type)};
}

} // namespace

std::expected<SpreadsheetInput, ArgError> read_spreadsheet_input(Args const& args, std::string_view key) {
    auto value = args.value(key);
    if (!value)
        return fail_with<SpreadsheetInput>(value.error());
    auto record = RecordReader::open(args, key, *value, "SpreadsheetInput");
    if (!record)
        return fail_with<SpreadsheetInput>(record.error());
    auto name = record->text("name");
    if (!name)
        return fail_with<SpreadsheetInput>(name.error());
    auto description = record->optional_text("description");
    if (!description)
        return fail_with<SpreadsheetInput>(description.error());
    return SpreadsheetInput{std::move(*name), std::move(*description)};
}

// The two members are read by different rules: name through optional_text, description through
// text_change. They are not interchangeable, and read_named_range_patch makes the same distinction
// for its description.
std::expected<SpreadsheetPatch, ArgError> read_spreadsheet_patch(Args const& args, std::string_view key) {
    auto value = args.value(key);
    if (!value)
        return fail_with<SpreadsheetPatch>(value.error());
    auto record = RecordReader::open(args, key, *value, "SpreadsheetPatch");
    if (!record)
        return fail_with<SpreadsheetPatch>(record.error());
    auto name = record->optional_text("name");
    if (!name)
        return fail_with<SpreadsheetPatch>(name.error());
    auto description = record->text_change("description");
    if (!description)
        return fail_with<SpreadsheetPatch>(description.error());
    return SpreadsheetPatch{std::move(*name), std::move(*description)};
}

// The value is read where it lies in the arguments, hence the double dereference. It goes straight
// to the record reader; the compact array and column forms belong to read_cell_inputs.
std::expected<CellInput, ArgError> read_cell_input(Args const& args, std::string_view key) {
    auto value = args.value_in_place(key);
    if (!value)
        return fail_with<CellInput>(value.error());
    return cell_input_of(args, key, **value);
}

namespace {

// The members of a CellInput in the compact forms, with the record's rules and reasons.
class CompactCells {
public:
    // Keeps a reference to the arguments and a view of the key, owning neither, so a CompactCells
    // must not outlive the call that was given them.
    CompactCells(Args const& args, std::string_view key) : m_args(args), m_key(key) {}

    std::expected<int64_t, ArgError> index(nlohmann::json const& number) const {
        // The library keeps unsigned and signed integers as separate kinds, so the range is tested
        // before the cast: 9223372036854775807 is accepted, while 9223372036854775808 would turn
        // negative and goes on to the "invalid value" error below.
        if (number.is_number_unsigned() && number.get<uint64_t>() <= static_cast<uint64_t>(INT64_MAX))
            return static_cast<int64_t>(number.get<uint64_t>());
        // is_number_integer is true for unsigned numbers as well, so they are excluded here;
        // otherwise one too large for int64 would be converted by this branch. A number such as -5
        // is returned as it is.
        if (number.is_number_integer() && !number.is_number_unsigned())
            return number.get<int64_t>();
        if (number.is_number_unsigned())
            return std::unexpected(
                m_args.invalid(m_key, "invalid value: " + describe_json_value(number) + ", expected i64"));
        // What remains is no integer at all: a string, null, a boolean or a floating-point number.
        // Even 3.0 ends here, since it is stored as floating point and is not rounded or
        // converted.
        return std::unexpected(m_args.invalid_type(m_key, number, "i64"));
    }
    // Null means a cell without a value. Numbers and booleans are refused, not turned into text:
    // "5" is accepted and 5 is an error.
    std::expected<std::optional<std::string>, ArgError> value(nlohmann::json const& text) const {
        if (text.is_null())
            return std::optional<std::string>{};
        if (!text.is_string())
            return std::unexpected(m_args.invalid_type(m_key, text, "a string"));
        return std::optional<std::string>(taken(text));
    }
    // Null is refused here, unlike in value(). A type is left out by passing no element at all,
    // not by sending null.
    std::expected<std::string, ArgError> data_type(nlohmann::json const& text) const {
        if (!text.is_string())
            return std::unexpected(m_args.invalid_type(m_key, text, "a string"));
        return taken(text);
    }
    // One cell of the members read: the first failing member fails it.
    std::expected<CellInput, ArgError> cell(nlohmann::json const& row, nlohmann::json const& col,
                                            nlohmann::json const& text, nlohmann::json const* type) const {
        // Row, column, value and type are checked in this order, and later members are not looked
        // at once one fails.
        auto r = index(row);
        if (!r)
            return std::unexpected(r.error());
        auto c = index(col);
        if (!c)
            return std::unexpected(c.error());
        auto v = value(text);
        if (!v)
            return std::unexpected(v.error());
        CellInput input{*r, *c, std::move(*v)};
        // A null pointer means that the sender gave no type, and the default of CellInput stays.
        // By this point the value's text may already have been moved out of the arguments, so a
        // cell that fails on its type cannot be read again from them.
        if (type) {
            auto t = data_type(*type);
            if (!t)
                return std::unexpected(t.error());
            input.data_type = std::move(*t);
        }
        return input;
    }
    // For errors of shape, such as a wrong length, which belong to no single member; they are
    // reported under the same key as the errors of members.
    ArgError invalid(std::string_view reason) const { return m_args.invalid(m_key, reason); }

private:
    // Moves the string out when the arguments allow writing to this element, and copies it
    // otherwise. After a move the element is still a string but its content is unspecified, so
    // each element may be taken once. Callers check is_string first, because get_ref and get throw
    // on another type.
    std::string taken(nlohmann::json const& text) const {
        if (auto* writable = m_args.writable(text))
            return std::move(writable->get_ref<std::string&>());
        return text.get<std::string>();
    }

    Args const& m_args;
    std::string_view m_key;
};

// [row, col, value, data_type] (data_type may be left out): a page writes and the reader
// walks a third of the text of the record, and no member names.
std::expected<CellInput, ArgError> compact_cell_input_of(CompactCells const& read, nlohmann::json const& cell) {
    // Three or four elements are accepted: [0, 2, "x"] is row 0, column 2 with the default type,
    // and [0, 2, "x", "number"] also sets the type. The size is checked before any indexing, as a
    // const JSON array does not check its indexes.
    if (cell.size() < 3 || cell.size() > 4)
        return std::unexpected(
            read.invalid("invalid length " + std::to_string(cell.size()) + ", expected [row, col, value, data_type]"));
    return read.cell(cell[0], cell[1], cell[2], cell.size() == 4 ? &cell[3] : nullptr);
}

// {"rows": [...], "cols": [...], "values": [...], "data_types": [...]} (data_types may be left
// out): an import's slice in columns, the cells in list order.
std::expected<std::vector<CellInput>, ArgError> columnar_cell_inputs(CompactCells const& read,
                                                                     nlohmann::json const& cells) {
    // Answers a pointer into the argument's own tree, or null when the column is missing. Taking
    // strings out of a column changes its elements but not its length, so the pointers and sizes
    // hold for the whole loop.
    auto column = [&](char const* name) -> nlohmann::json const* {
        auto found = cells.find(name);
        return found == cells.end() ? nullptr : &*found;
    };
    auto const* rows = column("rows");
    auto const* cols = column("cols");
    auto const* values = column("values");
    auto const* types = column("data_types");
    // The null tests come first because is_array is called through these pointers. A data_types
    // member that is present but null is not the same as one left out: it is found, is no array,
    // and is refused.
    bool const shaped = rows && cols && values && rows->is_array() && cols->is_array() && values->is_array() &&
                        (!types || types->is_array());
    // The lengths are compared before any cell is read, so the loop can index all the columns by
    // the row count. Three rows with two values are refused; empty columns of equal length pass
    // and give an empty list.
    if (!shaped || cols->size() != rows->size() || values->size() != rows->size() ||
        (types && types->size() != rows->size()))
        return std::unexpected(read.invalid("expected rows, cols, values and data_types of one length"));
    std::vector<CellInput> inputs;
    inputs.reserve(rows->size());
    // Element i of each column makes cell i. The first bad cell ends the reading and the cells
    // before it are dropped; the error names the argument's key, not the position of the cell.
    for (size_t i = 0; i < rows->size(); ++i) {
        auto input = read.cell((*rows)[i], (*cols)[i], (*values)[i], types ? &(*types)[i] : nullptr);
        if (!input)
            return std::unexpected(input.error());
        inputs.push_back(std::move(*input));
    }
    return inputs;
}

} // namespace

// Accepts an object of columns, or an array whose elements are each a record or a compact array.
// The form is chosen per element, so one list may mix the two.
std::expected<std::vector<CellInput>, ArgError> read_cell_inputs(Args const& args, std::string_view key) {
    auto value = args.value_in_place(key);
    if (!value)
        return fail_with<std::vector<CellInput>>(value.error());
    // A reference into the arguments, not a copy: this is what lets the long texts be moved out of
    // the tree instead of being held twice.
    auto const& cells = **value;
    CompactCells const read(args, key);
    std::expected<std::vector<CellInput>, ArgError> inputs;
    // Having "rows" is what marks the column form. An object without it falls to the next branch
    // and is reported as not being a sequence, while one with "rows" but without "cols" gets the
    // error about columns of one length.
    if (cells.is_object() && cells.contains("rows")) {
        inputs = columnar_cell_inputs(read, cells);
    } else if (!cells.is_array()) {
        return fail_with<std::vector<CellInput>>(args.invalid_type(key, cells, "a sequence"));
    } else {
        // A default-constructed expected holds a value, here an empty vector, so it can be filled
        // through the arrow directly.
        inputs->reserve(cells.size());
        for (auto const& element : cells) {
            auto input = element.is_array() ? compact_cell_input_of(read, element) : cell_input_of(args, key, element);
            if (!input)
                return fail_with<std::vector<CellInput>>(input.error());
            inputs->push_back(std::move(*input));
        }
    }
    // What is left of the cells (their names and numbers) goes now rather than with the call.
    if (auto* writable = args.writable(cells))
        *writable = nullptr;
    // A failure of the column form also leaves through here, carried in inputs, after the argument
    // has been released. The cells own their strings, so they do not depend on the tree, but the
    // same key cannot be read a second time.
    return inputs;
}

// The result has two levels: the outer one carries an error, the inner one says whether a range
// was given. An absent range is a success with nothing in it; a range that is given must have all
// four bounds.
std::expected<std::optional<CellRange>, ArgError> read_optional_cell_range(Args const& args, std::string_view key) {
    auto value = args.optional_value(key);
    if (!value)
        return fail_with<std::optional<CellRange>>(value.error());
    if (!*value)
        return std::optional<CellRange>{};
    auto record = RecordReader::open(args, key, **value, "CellRange");
    if (!record)
        return fail_with<std::optional<CellRange>>(record.error());
    CellRange range;
    for (auto [name, out] : {std::pair{"row_from", &range.row_from}, std::pair{"row_to", &range.row_to},
                             std::pair{"col_from", &range.col_from}, std::pair{"col_to", &range.col_to}}) {
        auto number = record->int64(name);
        if (!number)
            return fail_with<std::optional<CellRange>>(number.error());
        *out = *number;
    }
    return std::optional<CellRange>(range);
}

std::expected<CellMetadata, ArgError> read_cell_metadata(Args const& args, std::string_view key) {
    auto value = args.value(key);
    if (!value)
        return fail_with<CellMetadata>(value.error());
    return cell_metadata_of(args, key, *value);
}

std::expected<StructuralChangeInput, ArgError> read_structural_change_input(Args const& args, std::string_view key) {
    using Result = StructuralChangeInput;
    // Read where it lies: an import's formatting comes 100,000 writes a call, a tree that a
    // copy would double.
    auto value = args.value_in_place(key);
    if (!value)
        return fail_with<Result>(value.error());
    auto record = RecordReader::open(args, key, **value, "StructuralChangeInput");
    if (!record)
        return fail_with<Result>(record.error());
    StructuralChangeInput input;
    auto sheet_id = record->text("sheet_id");
    if (!sheet_id)
        return fail_with<Result>(sheet_id.error());
    input.sheet_id = std::move(*sheet_id);
    // Only these two words get past choice, so the comparison below can treat whatever is not
    // "row" as "col". A third word added to the list would silently become Col unless that
    // comparison is extended too; the same holds for mode.
    auto axis = record->choice("axis", {"row", "col"});
    if (!axis)
        return fail_with<Result>(axis.error());
    input.axis = *axis == "row" ? StructuralAxis::Row : StructuralAxis::Col;
    auto mode = record->choice("mode", {"insert", "delete"});
    if (!mode)
        return fail_with<Result>(mode.error());
    input.mode = *mode == "insert" ? StructuralMode::Insert : StructuralMode::Delete;
    for (auto [name, out] : {std::pair{"index", &input.index}, std::pair{"count", &input.count}}) {
        auto number = record->int64(name);
        if (!number)
            return fail_with<Result>(number.error());
        *out = *number;
    }
    auto cell_writes = record->optional_list("cell_writes");
    if (!cell_writes)
        return fail_with<Result>(cell_writes.error());
    input.cell_writes.reserve(cell_writes->size());
    // The list holds pointers to elements inside the argument's tree, so both lists must be read
    // completely before the tree is set to null at the end. Errors in a write are reported under
    // the key of the whole argument.
    for (auto const* element : *cell_writes) {
        auto write = cell_write_of(args, key, *element);
        if (!write)
            return fail_with<Result>(write.error());
        input.cell_writes.push_back(std::move(*write));
    }
    auto metadata_writes = record->optional_list("metadata_writes");
    if (!metadata_writes)
        return fail_with<Result>(metadata_writes.error());
    input.metadata_writes.reserve(metadata_writes->size());
    for (auto const* element : *metadata_writes) {
        auto write = cell_metadata_of(args, key, *element);
        if (!write)
            return fail_with<Result>(write.error());
        input.metadata_writes.push_back(std::move(*write));
    }
    // What is left of the writes goes now rather than with the call.
    if (auto* writable = args.writable(**value))
        *writable = nullptr;
    // The input owns its texts by now and refers to nothing in the released tree.
    return input;
}

std::expected<NamedRangeInput, ArgError> read_named_range_input(Args const& args, std::string_view key) {
    auto value = args.value(key);
    if (!value)
        return fail_with<NamedRangeInput>(value.error());
    auto record = RecordReader::open(args, key, *value, "NamedRangeInput");
    if (!record)
        return fail_with<NamedRangeInput>(record.error());
    NamedRangeInput input;
    // These three must be given; the loop after this one reads the two that may be left out. They
    // are separate because the fields differ in type.
    for (auto [name, out] : {std::pair{"spreadsheet_id", &input.spreadsheet_id}, std::pair{"name", &input.name},
                             std::pair{"range_ref", &input.range_ref}}) {
        auto text = record->text(name);
        if (!text)
            return fail_with<NamedRangeInput>(text.error());
        *out = std::move(*text);
    }
    for (auto [name, out] : {std::pair{"sheet_id", &input.sheet_id}, std::pair{"description", &input.description}}) {
        auto text = record->optional_text(name);
        if (!text)
            return fail_with<NamedRangeInput>(text.error());
        *out = std::move(*text);
    }
    return input;
}

// Reads just the name, the reference and the description. The ids of the workbook and the sheet
// are not part of a patch, so a patch read here cannot carry a move of the range to another
// workbook.
std::expected<NamedRangePatch, ArgError> read_named_range_patch(Args const& args, std::string_view key) {
    auto value = args.value(key);
    if (!value)
        return fail_with<NamedRangePatch>(value.error());
    auto record = RecordReader::open(args, key, *value, "NamedRangePatch");
    if (!record)
        return fail_with<NamedRangePatch>(record.error());
    NamedRangePatch patch;
    for (auto [name, out] : {std::pair{"name", &patch.name}, std::pair{"range_ref", &patch.range_ref}}) {
        auto text = record->optional_text(name);
        if (!text)
            return fail_with<NamedRangePatch>(text.error());
        *out = std::move(*text);
    }
    auto description = record->text_change("description");
    if (!description)
        return fail_with<NamedRangePatch>(description.error());
    patch.description = std::move(*description);
    return patch;
}

// Checks only the shape of the record. What the members mean is settled in tabrio_insert_snapshot,
// which refuses an empty spreadsheet_id and resolves the kind, so kind stays optional text here.
std::expected<SpreadsheetSnapshotInput, ArgError> read_snapshot_input(Args const& args, std::string_view key) {
    auto value = args.value(key);
    if (!value)
        return std::unexpected(value.error());
    auto record = RecordReader::open(args, key, *value, "SpreadsheetSnapshotInput");
    if (!record)
        return std::unexpected(record.error());
    auto spreadsheet_id = record->text("spreadsheet_id");
    if (!spreadsheet_id)
        return std::unexpected(spreadsheet_id.error());
    auto label = record->optional_text("label");
    if (!label)
        return std::unexpected(label.error());
    auto kind = record->optional_text("kind");
    if (!kind)
        return std::unexpected(kind.error());
    return SpreadsheetSnapshotInput{std::move(*spreadsheet_id), std::move(*label), std::move(*kind)};
}

} // namespace varelix::tabrio
