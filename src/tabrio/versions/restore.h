// Putting a workbook back into the state a version recorded, in one transaction.
#pragma once

#include "core/app_error.h"
#include "db/tenant.h"
#include "tabrio/records.h"

#include <expected>
#include <string_view>

namespace varelix::tabrio {

// The workbook is the version row's, whatever ids the payload holds. Its sheets, cells,
// formatting and sheet settings are replaced by the version's (sheets keep their ids);
// its workbook settings too when the version carries them; the name becomes the
// version's. Workbook-scoped named ranges stay, and so do the sheet-scoped ones of sheets
// the version has; those of sheets it lacks go with their sheets. A failure from the
// transaction on leaves the workbook as it was (only last_opened_at has moved).
// Answers the workbook as read after the commit.
[[nodiscard]] std::expected<Spreadsheet, CommandError> tabrio_restore_snapshot(db::TenantScopedConn& conn,
                                                                               std::string_view snapshot_id);

} // namespace varelix::tabrio
