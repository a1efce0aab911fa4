// Workbook duplication (see duplicate.h).
#include "tabrio/duplicate.h"

#include "core/unicode_text.h"
#include "tabrio/cell_metadata.h"
#include "tabrio/cells.h"
#include "tabrio/new_workbook.h"
#include "tabrio/rules.h"
#include "tabrio/settings.h"
#include "tabrio/sheets.h"
#include "tabrio/spreadsheets.h"
#include "tabrio/text_substitution.h"

namespace varelix::tabrio {

namespace {

// Duplicates a workbook in two passes over its sheets. The first pass creates an empty counterpart
// of each sheet and records which new id stands for which old one; the second fills the
// counterparts with cells, formatting and settings, swapping ids through that completed map.
// Workbook settings follow, and the closing step picks the active sheet and commits. Writing
// happens inside the NewWorkbook frame, so an early return on an error drops the frame
// uncommitted.
std::expected<void, CommandError> copy_sheet_content(db::TenantScopedConn& conn, Sheet const& source,
                                                     std::string const& copy_id, TextSubstitution const& sheet_ids) {
    auto cells = tabrio_list_cells(conn, source.id, std::nullopt);
    if (!cells)
        return std::unexpected(cells.error());
    if (!cells->empty()) {
        std::vector<CellInput> inputs;
        inputs.reserve(cells->size());
        for (auto& cell : *cells) {
            std::optional<std::string> value;
            // A cell without a value stays without one and is still written, so its position and
            // data type carry over.
            if (cell.value)
                value = sheet_ids.apply(*cell.value);
            inputs.push_back({cell.row, cell.col, std::move(value), std::move(cell.data_type)});
        }
        if (auto written = tabrio_set_cells_batch(conn, copy_id, std::move(inputs)); !written)
            return std::unexpected(written.error());
    }
    auto formatting = tabrio_get_cell_metadata(conn, source.id, std::nullopt);
    if (!formatting)
        return std::unexpected(formatting.error());
    for (auto& metadata : *formatting) {
        // The record read from the source is reused for the write; without the new sheet id it
        // would land on the source sheet again.
        metadata.sheet_id = copy_id;
        if (auto written = tabrio_set_cell_metadata(conn, metadata); !written)
            return written;
    }
    auto settings = tabrio_get_settings(conn, SettingOwner::Sheet, source.id);
    if (!settings)
        return std::unexpected(settings.error());
    for (auto const& setting : *settings)
        if (auto written = tabrio_set_setting(conn, SettingOwner::Sheet, copy_id, setting.key,
                                              sheet_ids.apply(setting.value_json));
            !written)
            return written;
    return {};
}

std::expected<Sheet, CommandError> add_sheet_like(NewWorkbook& copy, db::TenantScopedConn& conn, Sheet const& source) {
    auto sheet = copy.add_sheet(source.name);
    if (!sheet)
        return sheet;
    auto sized = tabrio_set_sheet_dimensions(conn, sheet->id, source.row_count, source.col_count);
    if (!sized)
        return sized;
    // The two colours are optional and handled separately; an absent one leaves the new sheet as
    // it was created.
    if (source.color_id)
        if (auto coloured = tabrio_set_sheet_color(conn, sheet->id, source.color_id); !coloured)
            return coloured;
    if (source.color_hex)
        if (auto coloured = tabrio_set_sheet_color_hex(conn, sheet->id, source.color_hex); !coloured)
            return coloured;
    return sheet;
}

} // namespace

std::expected<Spreadsheet, CommandError> tabrio_duplicate_spreadsheet(db::TenantScopedConn& conn,
                                                                      std::string_view source_id,
                                                                      std::string_view name) {
    auto trimmed = trim_white_space(name);
    if (trimmed.empty())
        return std::unexpected(tabrio_error(TabrioError::DuplicateNameEmpty));
    // A name longer than the limit is refused when the copy is created, never cut: the
    // caller chose it.
    auto copy_name = std::string(trimmed);
    auto found = tabrio_get_spreadsheet(conn, source_id);
    if (!found)
        return std::unexpected(found.error());
    if (!*found)
        return std::unexpected(tabrio_error(TabrioError::SpreadsheetNotFound, source_id));
    // These refer into found, which has to stay alive and unmoved until the copy is finished.
    auto const& source = (*found)->spreadsheet;
    auto const& source_sheets = (*found)->sheets;
    // Checked before anything is written, since finish refuses a workbook to which no sheet was
    // added.
    if (source_sheets.empty())
        return std::unexpected(tabrio_error(TabrioError::SourceHasNoSheets));

    auto copy = NewWorkbook::start(conn, copy_name, source.description);
    if (!copy)
        return std::unexpected(copy.error());
    TextSubstitution sheet_ids;
    // Parallel to source_sheets: copy_ids[i] is the counterpart of source_sheets[i], which the
    // second loop relies on.
    std::vector<std::string> copy_ids;
    std::optional<std::string> active;
    for (auto const& sheet : source_sheets) {
        auto added = add_sheet_like(*copy, conn, sheet);
        if (!added)
            return std::unexpected(added.error());
        sheet_ids.add(sheet.id, added->id);
        copy_ids.push_back(added->id);
        // When no sheet matches the stored active id, active stays empty and finish falls back to
        // the first copied sheet.
        if (source.active_sheet_id == sheet.id)
            active = added->id;
    }
    // A separate loop because content may point forward: if a cell on the first sheet names the
    // second sheet's id, that id has a replacement only once all sheets have been added.
    for (size_t i = 0; i < source_sheets.size(); ++i)
        if (auto copied = copy_sheet_content(conn, source_sheets[i], copy_ids[i], sheet_ids); !copied)
            return std::unexpected(copied.error());
    auto settings = tabrio_get_settings(conn, SettingOwner::Spreadsheet, source.id);
    if (!settings)
        return std::unexpected(settings.error());
    for (auto const& setting : *settings)
        if (auto written = tabrio_set_setting(conn, SettingOwner::Spreadsheet, copy->id(), setting.key,
                                              sheet_ids.apply(setting.value_json));
            !written)
            return std::unexpected(written.error());
    return std::move(*copy).finish(active, TabrioError::VanishedAfterDuplication);
}

} // namespace varelix::tabrio
