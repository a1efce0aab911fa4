// A new workbook made from one template of the registry.
#pragma once

#include "core/app_error.h"
#include "db/tenant.h"
#include "tabrio/records.h"

#include <expected>
#include <string_view>

namespace varelix::tabrio {

// NotFound "template {id}", then the template's sheets, then the trimmed name, all before
// any write. The workbook (described by the template's French description) gets one sheet
// per template sheet with its cells (placeholders of earlier sheets replaced, "auto" types
// resolved), formatting and settings (placeholders of earlier sheets and of the sheet
// itself replaced), the first sheet active. One transaction: a refused row leaves no
// workbook. Answers the workbook as read after the commit.
[[nodiscard]] std::expected<Spreadsheet, CommandError> tabrio_instantiate_template(db::TenantScopedConn& conn,
                                                                                   std::string_view template_id,
                                                                                   std::string_view name);

} // namespace varelix::tabrio
