// Workbooks from templates (see instantiate.h).
#include "tabrio/templates/instantiate.h"

#include "core/unicode_text.h"
#include "tabrio/cell_metadata.h"
#include "tabrio/cells.h"
#include "tabrio/new_workbook.h"
#include "tabrio/settings.h"
#include "tabrio/sheets.h"
#include "tabrio/templates/registry.h"
#include "tabrio/text_substitution.h"

#include <fmt/format.h>

#include <charconv>
#include <ctime>

namespace varelix::tabrio {

namespace {

// Builds a workbook from a registry template, sheet by sheet, replacing placeholders with values
// known only at creation. A sheet's id exists only once the sheet is added, so
// tabrio_instantiate_template adds it first, then has fill_sheet store its contents, and carries
// the growing table of ids on to the next sheet. Sheet placeholders count from 0, the first being
// "{{sheet:0}}". Day placeholders are resolved against one date shared by the whole workbook. The
// first failure is passed straight up and ends the work.
std::string placeholder(size_t index) { return fmt::format("{{{{sheet:{}}}}}", index); }

// Converts the cells without touching the database, so a bad address is reported before any cell
// of this sheet is written.
std::expected<std::vector<CellInput>, CommandError> cell_inputs(TemplateDefinition const& source,
                                                                SheetTemplate const& sheet,
                                                                TextSubstitution const& earlier_sheets,
                                                                std::chrono::sys_days today) {
    std::vector<CellInput> inputs;
    inputs.reserve(sheet.cells.size());
    for (auto const& cell : sheet.cells) {
        auto at = parse_a1_address(cell.address);
        if (!at)
            return std::unexpected(tabrio_error(TabrioError::TemplateCellAddress, source.id, sheet.name, cell.address));
        // The type is judged on the text as the template has it, before any replacement: a bare
        // "{{day:3}}" counts as text, while "=DATE({{day:3}})" is a formula.
        auto data_type = cell.data_type == "auto" ? resolve_auto_data_type(cell.value) : cell.data_type;
        inputs.push_back({at->first, at->second, with_days(earlier_sheets.apply(cell.value), today), std::move(data_type)});
    }
    return inputs;
}

// Stores cells in one batch, then formatting and settings one entry at a time. Only settings are
// given with_itself, the table that also knows this sheet's own id; cells get the earlier sheets
// alone.
std::expected<void, CommandError> fill_sheet(db::TenantScopedConn& conn, TemplateDefinition const& source,
                                             SheetTemplate const& sheet, std::string const& sheet_id,
                                             TextSubstitution const& earlier_sheets,
                                             TextSubstitution const& with_itself, std::chrono::sys_days today) {
    auto inputs = cell_inputs(source, sheet, earlier_sheets, today);
    if (!inputs)
        return std::unexpected(inputs.error());
    if (!inputs->empty())
        if (auto written = tabrio_set_cells_batch(conn, sheet_id, *inputs); !written)
            return std::unexpected(written.error());
    for (auto const& m : sheet.metadata) {
        auto at = parse_a1_address(m.address);
        if (!at)
            return std::unexpected(
                tabrio_error(TabrioError::TemplateMetadataAddress, source.id, sheet.name, m.address));
        // Filled by position, so the order must follow the fields of CellMetadata. Several
        // neighbours share a type, and swapping two of them would still compile.
        CellMetadata metadata{sheet_id,       at->first,     at->second,   m.color_id,   m.bg_color_id,  m.color_hex,
                              m.bg_color_hex, m.font_weight, m.font_style, m.text_align, m.number_format};
        if (auto written = tabrio_set_cell_metadata(conn, metadata); !written)
            return written;
    }
    for (auto const& setting : sheet.settings)
        if (auto written = tabrio_set_setting(conn, SettingOwner::Sheet, sheet_id, setting.key,
                                              with_itself.apply(setting.value_json));
            !written)
            return written;
    return {};
}

} // namespace

std::chrono::sys_days local_today() {
    auto const now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // std::tm counts years from 1900 and months from 0, hence the two corrections.
    return std::chrono::sys_days{std::chrono::year{local.tm_year + 1900} / (local.tm_mon + 1) / local.tm_mday};
}

// Copies the text piecewise, where from marks the first character not yet copied. With 1 March
// 2024 as today, "=DATE({{day:-1}})" becomes "=DATE(2024,2,29)".
std::string with_days(std::string_view text, std::chrono::sys_days today) {
    static constexpr std::string_view OPEN = "{{day:";
    std::string out;
    size_t from = 0;
    // After a malformed placeholder the search resumes one character further and from stays put,
    // so the text is kept and a good placeholder inside it is still found: "{{day:{{day:2}}" keeps
    // its first "{{day:" and has the rest replaced.
    for (size_t at = text.find(OPEN); at != std::string_view::npos; at = text.find(OPEN, at + 1)) {
        auto const start = at + OPEN.size();
        auto const close = text.find("}}", start);
        // Without a closing pair here, no later placeholder can be closed either, so the remainder
        // is copied as it is.
        if (close == std::string_view::npos)
            break;
        auto number = text.substr(start, close - start);
        // std::from_chars reads a minus but no plus, so the plus is taken off by hand. "+5" gives
        // 5; "+-5" is refused below, as the minus would otherwise be accepted.
        bool const plus = number.starts_with('+');
        if (plus)
            number.remove_prefix(1);
        int days = 0;
        auto const [end, fault] = std::from_chars(number.data(), number.data() + number.size(), days);
        // A whole number of at most about 270 years either way; anything else stays as written.
        if (number.empty() || (plus && number.starts_with('-')) || fault != std::errc{} || end != number.data() + number.size() || days < -100'000 || days > 100'000)
            continue;
        std::chrono::year_month_day const day{today + std::chrono::days{days}};
        out.append(text.substr(from, at - from));
        out += fmt::format("{},{},{}", static_cast<int>(day.year()), static_cast<unsigned>(day.month()),
                           static_cast<unsigned>(day.day()));
        from = close + 2;
        // The loop's own step adds 1, so the next search begins just behind the closing braces,
        // where from already stands.
        at = close + 1;
    }
    out.append(text.substr(from));
    return out;
}

std::expected<Spreadsheet, CommandError> tabrio_instantiate_template(db::TenantScopedConn& conn,
                                                                     std::string_view template_id,
                                                                     std::string_view name) {
    auto templates = template_registry();
    if (!templates)
        return std::unexpected(templates.error());
    // Points into templates, which must therefore stay alive and unchanged until the workbook is
    // finished.
    auto const* source = find_template(*templates, template_id);
    if (!source)
        return std::unexpected(tabrio_error(TabrioError::TemplateNotFound, template_id));
    if (source->sheets.empty())
        return std::unexpected(tabrio_error(TabrioError::TemplateHasNoSheets));
    auto trimmed = trim_white_space(name);
    if (trimmed.empty())
        return std::unexpected(tabrio_error(TabrioError::TemplateNameEmpty));

    auto workbook = NewWorkbook::start(conn, trimmed, source->description_fr);
    if (!workbook)
        return std::unexpected(workbook.error());
    TextSubstitution earlier_sheets;
    // Read once, so a workbook made across midnight doesn't mix two days.
    auto const today = local_today();
    for (size_t i = 0; i < source->sheets.size(); ++i) {
        auto const& sheet = source->sheets[i];
        auto added = workbook->add_sheet(sheet.name);
        if (!added)
            return std::unexpected(added.error());
        if (sheet.color_id)
            if (auto coloured = tabrio_set_sheet_color(conn, added->id, sheet.color_id); !coloured)
                return std::unexpected(coloured.error());
        // For the second sheet, earlier_sheets holds index 0 and this copy holds 0 and 1. After
        // filling, the copy becomes earlier_sheets for the third sheet.
        auto with_itself = earlier_sheets;
        with_itself.add(placeholder(i), added->id);
        if (auto filled = fill_sheet(conn, *source, sheet, added->id, earlier_sheets, with_itself, today); !filled)
            return std::unexpected(filled.error());
        earlier_sheets = std::move(with_itself);
    }
    return std::move(*workbook).finish(std::nullopt, TabrioError::VanishedAfterCreation);
}

} // namespace varelix::tabrio
