// Formatting and settings of a workbook's sheets (see workbook_extras.h).
#include "tabrio/workbook_extras.h"

#include "tabrio/cell_metadata.h"
#include "tabrio/settings.h"

namespace varelix::tabrio {

// Walks the sheets once with two reads per sheet on the caller's connection, appending both
// results to one SheetExtras, so an error from either read discards everything gathered so far.
std::expected<SheetExtras, CommandError> collect_sheet_extras(db::TenantScopedConn& conn,
                                                              std::vector<Sheet> const& sheets) {
    SheetExtras extras;
    for (auto const& sheet : sheets) {
        auto formatting = tabrio_get_cell_metadata(conn, sheet.id, std::nullopt);
        if (!formatting)
            return std::unexpected(formatting.error());
        // Moves the rows out of this sheet's result, which is not used again.
        extras.cell_metadata.insert(extras.cell_metadata.end(), std::make_move_iterator(formatting->begin()),
                                    std::make_move_iterator(formatting->end()));
        auto settings = tabrio_get_settings(conn, SettingOwner::Sheet, sheet.id);
        if (!settings)
            return std::unexpected(settings.error());
        // The sheet id goes into each entry because the list runs across sheets, where two sheets
        // may hold the same key.
        for (auto& setting : *settings)
            extras.sheet_settings.push_back({sheet.id, std::move(setting.key), std::move(setting.value_json)});
    }
    return extras;
}

} // namespace varelix::tabrio
