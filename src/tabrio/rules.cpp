// The store's input rules (see rules.h). Everything compares exact bytes: nothing is case
// folded except where a rule says so.
#include "tabrio/rules.h"

#include "core/json_syntax.h"
#include "core/unicode_text.h"
#include "tabrio/tabrio_error.h"

#include <algorithm>
#include <array>

namespace varelix::tabrio {

namespace {

using Ok = std::expected<void, CommandError>;

// Checks and normalises what is to be written to the store, with no state kept between calls. The
// checked names and the stored cell value come back in trimmed form, while the validate functions
// answer only success or the first fault found, as a CommandError built from a TabrioError and its
// message arguments. Text is trimmed before it is measured or parsed where a rule concerns names,
// cell text or references, and lengths count bytes, not characters. The named-range rules run from
// cheap shape tests to the reserved names and the cell-address test.
template <typename... Args>
std::unexpected<CommandError> fail(TabrioError error, Args&&... args) {
    return std::unexpected(tabrio_error(error, std::forward<Args>(args)...));
}

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// The bytes of the first UTF-8 character of a non-empty valid text.
std::string_view first_character(std::string_view text) {
    auto lead = static_cast<unsigned char>(text.front());
    // The lead byte tells the length: 0xC3 starts a two-byte character, 0xE2 one of three and 0xF0
    // one of four. The min below keeps the count within the text.
    size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    return text.substr(0, std::min(length, text.size()));
}

// Formula-function names and the two booleans, which a name would shadow.
constexpr std::array<std::string_view, 81> RESERVED_NAMES = {
    "SUM",     "AVERAGE", "COUNT",       "MIN",     "MAX",        "ROUND",     "FLOOR",       "CEILING",  "ABS",
    "MOD",     "POWER",   "SQRT",        "INT",     "MEDIAN",     "MODE",      "STDEV",       "VAR",      "PERCENTILE",
    "RANK",    "LARGE",   "SMALL",       "CORREL",  "LEN",        "LEFT",      "RIGHT",       "MID",      "UPPER",
    "LOWER",   "TRIM",    "CONCATENATE", "TEXT",    "SUBSTITUTE", "REPLACE",   "FIND",        "SEARCH",   "EXACT",
    "REPT",    "PROPER",  "VALUE",       "NOT",     "IF",         "AND",       "OR",          "ISNUMBER", "ISTEXT",
    "VLOOKUP", "HLOOKUP", "INDEX",       "MATCH",   "CHOOSE",     "OFFSET",    "INDIRECT",    "ADDRESS",  "ROW",
    "COLUMN",  "ROWS",    "COLUMNS",     "SUMIF",   "COUNTIF",    "AVERAGEIF", "TODAY",       "NOW",      "DATE",
    "YEAR",    "MONTH",   "DAY",         "WEEKDAY", "DATEDIF",    "WORKDAY",   "NETWORKDAYS", "EDATE",    "EOMONTH",
    "PMT",     "PV",      "FV",          "NPV",     "IRR",        "RATE",      "FILE",        "TRUE",     "FALSE",
};

// Changes ASCII letters only, which is enough for its caller: a range name has been checked to be
// ASCII before it is compared with the upper-case RESERVED_NAMES.
std::string ascii_upper(std::string_view text) {
    std::string out(text);
    for (auto& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// A piece of a reference: letters, then digits worth 1 to 4,294,967,295 (leading zeros
// allowed).
bool is_reference_piece(std::string_view piece) {
    size_t letters = 0;
    while (letters < piece.size() && is_ascii_letter(piece[letters]))
        ++letters;
    // Both parts are required: "12" has no letters and "AB" has no digits.
    if (letters == 0 || letters == piece.size())
        return false;
    uint64_t row = 0;
    for (auto c : piece.substr(letters)) {
        if (!is_ascii_digit(c))
            return false;
        row = row * 10 + static_cast<uint64_t>(c - '0');
        // Testing after each digit keeps the sum far from overflow: row is at most 4,294,967,295
        // before the next step, so it never passes 42,949,672,959, however long the digits run.
        if (row > 0xFFFF'FFFFull)
            return false;
    }
    // Refuses a row of zero, such as "A0", while "A007" passes as row 7.
    return row >= 1;
}

// Trims first, so that surrounding white space neither counts towards the limit nor makes a blank
// name pass. The limit is in bytes: with 200 allowed, 100 two-byte characters fill it. Callers
// should keep the returned text, since the input may still carry the white space.
std::expected<std::string, CommandError> checked_name(std::string_view name, size_t max_bytes, TabrioError empty,
                                                      TabrioError too_long) {
    auto trimmed = trim_white_space(name);
    if (trimmed.empty())
        return fail(empty);
    if (trimmed.size() > max_bytes)
        return fail(too_long, max_bytes);
    return trimmed;
}

} // namespace

std::expected<std::string, CommandError> checked_workbook_name(std::string_view name) {
    return checked_name(name, MAX_WORKBOOK_NAME_BYTES, TabrioError::NameEmpty, TabrioError::NameTooLong);
}

std::expected<std::string, CommandError> checked_sheet_name(std::string_view name) {
    return checked_name(name, MAX_SHEET_NAME_BYTES, TabrioError::SheetNameEmpty, TabrioError::SheetNameTooLong);
}

std::optional<std::string> stored_cell_value(std::optional<std::string> const& value) {
    if (!value)
        return std::nullopt;
    auto trimmed = trim_white_space(*value);
    if (trimmed.empty())
        return std::nullopt;
    return trimmed;
}

void reduce_to_stored_cell_value(std::optional<std::string>& value) {
    if (!value)
        return;
    // An ASCII byte at each end that is not white space: nothing to trim (the last byte of
    // a longer UTF-8 character is never ASCII).
    auto plain = [](unsigned char c) { return c < 0x80 && c != ' ' && (c < 0x09 || c > 0x0D); };
    // The emptiness test must come first, as front and back need at least one byte. A text that
    // starts or ends with a non-ASCII byte takes the slower path, because that byte may belong to
    // a Unicode space.
    if (!value->empty() && plain(value->front()) && plain(value->back()))
        return;
    auto trimmed = trim_white_space(*value);
    // A blank text becomes no value at all, the same result as stored_cell_value gives.
    if (trimmed.empty())
        value.reset();
    else
        *value = std::move(trimmed);
}

Ok validate_cell_text(std::optional<std::string> const& value, std::optional<std::string> const& data_type,
                      std::string_view field) {
    // Only a long text is trimmed to be measured: the stored form is what counts.
    if (!value || value->size() <= MAX_CELL_TEXT_BYTES)
        return {};
    // Trimming can only shorten a text, so one within the limit has already passed. A text of
    // 131,072 bytes followed by ten spaces arrives as 131,082 bytes and is accepted here.
    auto stored = trim_white_space(*value);
    if (stored.size() <= MAX_CELL_TEXT_BYTES)
        return {};
    // Only the message changes for a formula cell; the limit is the same. An absent data_type
    // never equals "formula", so the field name is then used as given.
    auto name = field == "value" && data_type == "formula" ? std::string_view("formula") : field;
    return std::unexpected(tabrio_error(TabrioError::CellTextTooLong, name, stored.size(), MAX_CELL_TEXT_BYTES));
}

Ok validate_data_type(std::string_view data_type) {
    // The match is exact: "Text" or " text" is refused.
    for (std::string_view allowed : {"text", "number", "date", "boolean", "formula"})
        if (data_type == allowed)
            return {};
    return fail(TabrioError::DataType, data_type);
}

Ok validate_hex_color(std::string_view value, std::string_view field) {
    // The length test comes first so that value[0] and begin() + 1 are valid even for an empty
    // input. Short forms such as "#fff" fail on length.
    bool ok = value.size() == 7 && value[0] == '#' &&
              std::all_of(value.begin() + 1, value.end(), [](char c) { return hex_digit_value(c) >= 0; });
    if (!ok)
        return fail(TabrioError::HexColor, field, value);
    return {};
}

Ok validate_color_id(int64_t color_id) {
    if (color_id < 1 || color_id > 8)
        return fail(TabrioError::ColorIdRange, color_id);
    return {};
}

Ok validate_cell_metadata(CellMetadata const& m) {
    // An absent attribute passes, so where one_of is false the optional holds a value and can be
    // dereferenced for the message.
    auto one_of = [](std::optional<std::string> const& value, std::initializer_list<std::string_view> allowed) {
        return !value || std::find(allowed.begin(), allowed.end(), *value) != allowed.end();
    };
    if (m.color_id)
        if (auto ok = validate_color_id(*m.color_id); !ok)
            return ok;
    // The same 1 to 8 range as validate_color_id, tested here so that the error names the
    // background colour.
    if (m.bg_color_id && (*m.bg_color_id < 1 || *m.bg_color_id > 8))
        return fail(TabrioError::BgColorIdRange, *m.bg_color_id);
    if (m.color_hex)
        if (auto ok = validate_hex_color(*m.color_hex, "color_hex"); !ok)
            return ok;
    if (m.bg_color_hex)
        if (auto ok = validate_hex_color(*m.bg_color_hex, "bg_color_hex"); !ok)
            return ok;
    if (!one_of(m.font_weight, {"normal", "bold"}))
        return fail(TabrioError::FontWeight, *m.font_weight);
    if (!one_of(m.font_style, {"normal", "italic"}))
        return fail(TabrioError::FontStyle, *m.font_style);
    if (!one_of(m.text_align, {"left", "center", "right"}))
        return fail(TabrioError::TextAlign, *m.text_align);
    if (!one_of(m.number_format, {"general", "number", "currency", "percent", "date"}))
        return fail(TabrioError::NumberFormat, *m.number_format);
    return {};
}

Ok validate_cell_range(CellRange const& range) {
    // With the end excluded, rows 2 to 3 cover one row and rows 2 to 2 cover none. Both axes need
    // at least one, and the sheet limits play no part in this test.
    if (range.row_from >= range.row_to || range.col_from >= range.col_to)
        return fail(TabrioError::CellRangeEmpty);
    return {};
}

Ok validate_setting_key(std::string_view key) {
    // The emptiness test is needed because all_of is true for an empty key. Digits, capitals and
    // hyphens are refused.
    bool ok = !key.empty() && key.size() <= MAX_SETTING_KEY_BYTES &&
              std::all_of(key.begin(), key.end(), [](char c) { return (c >= 'a' && c <= 'z') || c == '_'; });
    if (!ok)
        return fail(TabrioError::SettingKey);
    return {};
}

Ok validate_setting_value(std::string_view value) {
    // Measured before the syntax check, so an oversized value is never scanned; exactly 2,097,152
    // bytes still pass.
    if (value.size() > MAX_SETTING_VALUE_BYTES)
        return fail(TabrioError::SettingValueTooLarge, value.size(), MAX_SETTING_VALUE_BYTES);
    // Checked by the grammar alone: the value is kept as text, so a number beyond any
    // machine number is as valid here as it is for the page that wrote it.
    if (auto fault = json_syntax_error(value, JsonNumbers::AnySize))
        return fail(TabrioError::SettingValueNotJson, *fault);
    return {};
}

Ok check_cell_bounds(int64_t row, int64_t col) {
    // Indexes count from zero here, so the last cell is row 1,048,575, column 16,383;
    // is_cell_address counts from one.
    if (row < 0 || row >= MAX_ROWS || col < 0 || col >= MAX_COLS)
        return fail(TabrioError::CellOutOfBounds, row, col, MAX_ROWS, MAX_COLS);
    return {};
}

bool is_cell_address(std::string_view text) {
    size_t letters = 0;
    while (letters < text.size() && is_ascii_letter(text[letters]))
        ++letters;
    // Everything after the letters is counted as digits for now and checked in the second loop.
    // Three letters and seven digits are enough to write the largest column and row, and they keep
    // both sums small.
    size_t digits = text.size() - letters;
    if (letters < 1 || letters > 3 || digits < 1 || digits > 7)
        return false;
    int64_t column = 0;
    // Letters are base-26 digits worth 1 to 26, and c | 0x20 lowers their case. "XFD" gives 24,
    // then 24 * 26 + 6 = 630, then 630 * 26 + 4 = 16,384, the last column; "XFE" is one too far
    // and so not an address.
    for (auto c : text.substr(0, letters))
        column = column * 26 + ((c | 0x20) - 'a' + 1);
    int64_t row = 0;
    for (auto c : text.substr(letters)) {
        if (!is_ascii_digit(c))
            return false;
        row = row * 10 + (c - '0');
    }
    return column <= MAX_COLS && row >= 1 && row <= MAX_ROWS;
}

Ok validate_named_range_name(std::string_view name) {
    auto trimmed = trim_white_space(name);
    if (trimmed.empty())
        return fail(TabrioError::NameEmpty);
    if (trimmed.size() > MAX_RANGE_NAME_BYTES)
        return fail(TabrioError::NameTooLong, MAX_RANGE_NAME_BYTES);
    // The message quotes the whole first character, as a lone lead byte would not be valid UTF-8.
    if (!is_ascii_letter(trimmed.front()) && trimmed.front() != '_')
        return fail(TabrioError::RangeNameMustStart, first_character(trimmed));
    // The bytes before i have all passed as ASCII, so a refused byte starts a character and
    // first_character can be applied at i.
    for (size_t i = 1; i < trimmed.size(); ++i) {
        char c = trimmed[i];
        if (!is_ascii_letter(c) && !is_ascii_digit(c) && c != '_')
            return fail(TabrioError::RangeNameChars, first_character(std::string_view(trimmed).substr(i)));
    }
    auto upper = ascii_upper(trimmed);
    if (std::find(RESERVED_NAMES.begin(), RESERVED_NAMES.end(), upper) != RESERVED_NAMES.end())
        return fail(TabrioError::RangeNameReserved, trimmed);
    // "TAX2024" is refused because TAX is column 13,570 and 2024 a possible row; "TOTAL1" passes
    // with its five letters, and "_A1" because it starts with no letter.
    if (is_cell_address(trimmed))
        return fail(TabrioError::RangeNameCellAddress, trimmed);
    return {};
}

Ok validate_range_ref(std::string_view range_ref) {
    auto trimmed = trim_white_space(range_ref);
    if (trimmed.empty())
        return fail(TabrioError::RangeRefEmpty);
    // Searched for before the split, so "Data!A1" is reported as a reference to another sheet and
    // not as a bad cell.
    if (trimmed.find('!') != std::string::npos)
        return fail(TabrioError::RangeRefMultiSheet);
    std::string_view text(trimmed);
    auto colon = text.find(':');
    // Without a colon the reference is a single cell, checked as one piece.
    if (colon == std::string_view::npos)
        return is_reference_piece(text) ? Ok{} : fail(TabrioError::RangeRefCell, text);
    auto first = text.substr(0, colon);
    auto second = text.substr(colon + 1);
    // first ends at the first colon, so a further one can only be in second: "A1:B2:C3" is refused
    // for its shape.
    if (second.find(':') != std::string_view::npos)
        return fail(TabrioError::RangeRefShape);
    // Each corner is checked alone: ":B2" fails on its empty first piece and "A1 :B2" on the inner
    // space. The corners are not compared, so "B2:A1" passes too.
    for (auto piece : {first, second})
        if (!is_reference_piece(piece))
            return fail(TabrioError::RangeRefCell, piece);
    return {};
}

} // namespace varelix::tabrio
