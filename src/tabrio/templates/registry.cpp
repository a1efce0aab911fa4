// The template registry (see registry.h).
#include "tabrio/templates/registry.h"

#include "tabrio/strict_json.h"
#include "tabrio/tabrio_error.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>

namespace varelix::tabrio {

namespace {

#include "template_registry.inc"

using Reason = std::string;

// Turns the compiled-in JSON text into template records and interprets the two notations they use,
// cell addresses and the "auto" type. Reading goes top down: read_template_registry parses the
// text, then read_template, read_sheet and the small readers each open a strict record and take
// its keys. A fault travels back up as a plain text reason, and template_registry wraps it into a
// CommandError. One bad record makes the whole registry unreadable, so there is no partial result.
// The address and type helpers work on text alone and are applied when a workbook is made, not
// while reading.
template <typename T>
std::expected<T, Reason> failed(Reason reason) {
    return std::unexpected(std::move(reason));
}

// Checks the shape only: address and data_type are taken as any text. A wrong address surfaces
// later, when a workbook is made from the template.
std::expected<CellTemplate, Reason> read_cell(nlohmann::json const& value) {
    auto record = StrictRecord::open(value, "CellTemplate");
    if (!record)
        return failed<CellTemplate>(record.error());
    auto address = record->text("address");
    auto text = record->text("value");
    auto data_type = record->text("data_type");
    // All three keys have been read by now; the loop reports the first failure in the order
    // address, value, data_type.
    for (auto const* read : {&address, &text, &data_type})
        if (!*read)
            return failed<CellTemplate>(read->error());
    return CellTemplate{std::move(*address), std::move(*text), std::move(*data_type)};
}

// Only the address is required. The other keys are optional, and an absent one leaves its field
// empty rather than giving it a default.
std::expected<MetadataTemplate, Reason> read_metadata(nlohmann::json const& value) {
    auto record = StrictRecord::open(value, "MetadataTemplate");
    if (!record)
        return failed<MetadataTemplate>(record.error());
    MetadataTemplate m;
    auto address = record->text("address");
    if (!address)
        return failed<MetadataTemplate>(address.error());
    m.address = std::move(*address);
    // Each key is paired with a pointer to its field in m, so a new field of the same type needs
    // just one more pair here.
    for (auto [key, field] : {std::pair{"color_id", &m.color_id}, std::pair{"bg_color_id", &m.bg_color_id}}) {
        auto read = record->optional_int64(key);
        if (!read)
            return failed<MetadataTemplate>(read.error());
        *field = *read;
    }
    for (auto [key, field] :
         {std::pair{"color_hex", &m.color_hex}, std::pair{"bg_color_hex", &m.bg_color_hex},
          std::pair{"font_weight", &m.font_weight}, std::pair{"font_style", &m.font_style},
          std::pair{"text_align", &m.text_align}, std::pair{"number_format", &m.number_format}}) {
        auto read = record->optional_text(key);
        if (!read)
            return failed<MetadataTemplate>(read.error());
        *field = std::move(*read);
    }
    return m;
}

std::expected<SettingTemplate, Reason> read_setting(nlohmann::json const& value) {
    auto record = StrictRecord::open(value, "SettingTemplate");
    if (!record)
        return failed<SettingTemplate>(record.error());
    auto key = record->text("key");
    if (!key)
        return failed<SettingTemplate>(key.error());
    auto value_json = record->text("value_json");
    if (!value_json)
        return failed<SettingTemplate>(value_json.error());
    return SettingTemplate{std::move(*key), std::move(*value_json)};
}

// Name, cells and metadata must be present, though either list may be empty; color_id and settings
// may be missing.
std::expected<SheetTemplate, Reason> read_sheet(nlohmann::json const& value) {
    auto record = StrictRecord::open(value, "SheetTemplate");
    if (!record)
        return failed<SheetTemplate>(record.error());
    SheetTemplate sheet;
    auto name = record->text("name");
    if (!name)
        return failed<SheetTemplate>(name.error());
    sheet.name = std::move(*name);
    auto color_id = record->optional_int64("color_id");
    if (!color_id)
        return failed<SheetTemplate>(color_id.error());
    sheet.color_id = *color_id;
    auto cells = record->list("cells");
    if (!cells)
        return failed<SheetTemplate>(cells.error());
    auto read_cells = read_each<CellTemplate>(*cells, read_cell);
    if (!read_cells)
        return failed<SheetTemplate>(read_cells.error());
    sheet.cells = std::move(*read_cells);
    auto metadata = record->list("metadata");
    if (!metadata)
        return failed<SheetTemplate>(metadata.error());
    auto read_metadata_list = read_each<MetadataTemplate>(*metadata, read_metadata);
    if (!read_metadata_list)
        return failed<SheetTemplate>(read_metadata_list.error());
    sheet.metadata = std::move(*read_metadata_list);
    auto settings = record->optional_list("settings");
    if (!settings)
        return failed<SheetTemplate>(settings.error());
    // Two layers: the outer expected has been checked above, the inner optional says whether the
    // key was there. An absent list leaves sheet.settings empty.
    if (*settings) {
        auto read_settings = read_each<SettingTemplate>(**settings, read_setting);
        if (!read_settings)
            return failed<SheetTemplate>(read_settings.error());
        sheet.settings = std::move(*read_settings);
    }
    return sheet;
}

std::expected<TemplateDefinition, Reason> read_template(nlohmann::json const& value) {
    auto record = StrictRecord::open(value, "TemplateDefinition");
    if (!record)
        return failed<TemplateDefinition>(record.error());
    TemplateDefinition t;
    // These seven texts are required; the first one missing or of the wrong type, in this order,
    // ends the reading.
    for (auto [key, field] : {std::pair{"id", &t.id}, std::pair{"name_fr", &t.name_fr},
                              std::pair{"name_en", &t.name_en}, std::pair{"description_fr", &t.description_fr},
                              std::pair{"description_en", &t.description_en}, std::pair{"category", &t.category},
                              std::pair{"icon", &t.icon}}) {
        auto read = record->text(key);
        if (!read)
            return failed<TemplateDefinition>(read.error());
        *field = std::move(*read);
    }
    // The match is exact, case included: "finance" passes and "Finance" makes the registry
    // unreadable. A new category must first be added to template_categories.
    if (std::ranges::find(template_categories, t.category) == std::end(template_categories))
        return failed<TemplateDefinition>("unknown variant `" + t.category + "` for category");
    auto featured = record->optional_bool("featured");
    if (!featured)
        return failed<TemplateDefinition>(featured.error());
    t.featured = featured->value_or(false);
    auto script = record->optional_text("python_script");
    if (!script)
        return failed<TemplateDefinition>(script.error());
    t.python_script = std::move(*script);
    auto sheets = record->list("sheets");
    if (!sheets)
        return failed<TemplateDefinition>(sheets.error());
    auto read_sheets = read_each<SheetTemplate>(*sheets, read_sheet);
    if (!read_sheets)
        return failed<TemplateDefinition>(read_sheets.error());
    t.sheets = std::move(*read_sheets);
    return t;
}

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Returns a view into the caller's text without copying. Only the six ASCII blanks are removed, so
// a no-break space stays and makes an address invalid.
std::string_view trimmed_ascii(std::string_view text) {
    auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!text.empty() && is_space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_space(text.back()))
        text.remove_suffix(1);
    return text;
}

// Only the first text is lowered, so the second must already be in lower case. The cast matters
// because std::tolower is undefined for negative char values.
bool lower_equals(std::string_view text, std::string_view lower) {
    return text.size() == lower.size() && std::ranges::equal(text, lower, [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

// The whole text must be a number, blanks not being trimmed: "-1.5e3" passes, while "12abc", " 5"
// and the empty text don't.
bool reads_as_number(std::string_view value) {
    auto body = value;
    if (!body.empty() && (body.front() == '+' || body.front() == '-'))
        body.remove_prefix(1);
    if (body.empty())
        return false;
    // Checked before the digit test, which would refuse these words. The sign is already gone, so
    // "-inf" counts as well.
    if (lower_equals(body, "inf") || lower_equals(body, "infinity") || lower_equals(body, "nan"))
        return true;
    // Digits with an optional point, then an optional exponent: nothing else.
    if (!is_digit(body.front()) && body.front() != '.')
        return false;
    double parsed = 0;
    // Since one sign was removed above and the next character had to be a digit or a point, a
    // second sign as in "+-5" never gets here, although from_chars would read the minus.
    auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), parsed, std::chars_format::general);
    bool whole = end == body.data() + body.size();
    // Out of range still counts: "1e999" is written as a number even if a double can't hold it. A
    // lone "." fails because nothing is consumed.
    return whole && (error == std::errc() || error == std::errc::result_out_of_range);
}

} // namespace

std::string_view template_registry_text() { return registry_json; }

// Returns a reason as plain text, leaving the choice of error kind to the caller. An empty array
// is valid and gives no templates.
std::expected<std::vector<TemplateDefinition>, std::string> read_template_registry(std::string_view text) {
    auto parsed = parse_strict_json(text);
    if (!parsed)
        return std::unexpected(std::move(parsed.error()));
    if (!parsed->is_array())
        return std::unexpected(std::string("invalid type: ") + parsed->type_name() + ", expected a sequence");
    // The pointers refer to elements of parsed, which has to outlive the read_each call below.
    std::vector<nlohmann::json const*> items;
    for (auto const& item : *parsed)
        items.push_back(&item);
    return read_each<TemplateDefinition>(items, read_template);
}

std::expected<std::vector<TemplateDefinition>, CommandError> template_registry() {
    auto templates = read_template_registry(template_registry_text());
    if (!templates)
        return std::unexpected(tabrio_error(TabrioError::TemplateRegistryUnreadable, templates.error()));
    return std::move(*templates);
}

// The pointer leads into the caller's vector and is valid only as long as that vector is neither
// changed nor destroyed. An unknown id gives nullptr.
TemplateDefinition const* find_template(std::vector<TemplateDefinition> const& templates, std::string_view id) {
    auto found = std::ranges::find(templates, id, &TemplateDefinition::id);
    return found == templates.end() ? nullptr : &*found;
}

// Letters are read as a column number in which A is 1 and Z is 26, digits as a 1-based row; both
// are lowered by one at the end. "AA10" gives column 1 * 26 + 1 = 27 and row 10, hence (9, 26).
std::optional<std::pair<int64_t, int64_t>> parse_a1_address(std::string_view address) {
    auto text = trimmed_ascii(address);
    size_t letters = 0;
    int64_t column = 0;
    // Leaves room for one more step: a column at this limit, times 26 plus at most 26, still fits
    // in int64_t. The test must come before the multiplication, as signed overflow is undefined.
    constexpr int64_t column_limit = std::numeric_limits<int64_t>::max() / 26 - 26;
    while (letters < text.size() && is_ascii_letter(text[letters])) {
        if (column > column_limit)
            return std::nullopt;
        auto letter = std::toupper(static_cast<unsigned char>(text[letters])) - 'A' + 1;
        column = column * 26 + letter;
        ++letters;
    }
    if (letters == 0)
        return std::nullopt;
    auto row_text = text.substr(letters);
    if (!row_text.empty() && row_text.front() == '+')
        row_text.remove_prefix(1);
    // Requiring digits throughout refuses "A-3", whose minus from_chars would accept, and "A1B",
    // whose tail it would leave unread. A second plus is refused too.
    if (row_text.empty() || !std::ranges::all_of(row_text, is_digit))
        return std::nullopt;
    int64_t row = 0;
    auto [end, error] = std::from_chars(row_text.data(), row_text.data() + row_text.size(), row);
    // A row too large for int64_t is reported by from_chars as an error, and "A0" is refused
    // because rows start at 1.
    if (error != std::errc() || end != row_text.data() + row_text.size() || row < 1)
        return std::nullopt;
    return std::pair{row - 1, column - 1};
}

// The equals sign is tested first and must be the very first character, so " =A1" with a leading
// blank is text. An empty value is text too.
std::string resolve_auto_data_type(std::string_view value) {
    if (value.starts_with('='))
        return "formula";
    if (reads_as_number(value))
        return "number";
    return "text";
}

} // namespace varelix::tabrio
