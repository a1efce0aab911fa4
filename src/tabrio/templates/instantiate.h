// A new workbook made from one template of the registry.
#pragma once

#include "core/app_error.h"
#include "db/tenant.h"
#include "tabrio/records.h"

#include <chrono>
#include <expected>
#include <string>
#include <string_view>

namespace varelix::tabrio {

// NotFound "template {id}", then the template's sheets, then the trimmed name, all before
// any write. The workbook (described by the template's French description) gets one sheet
// per template sheet with its cells (placeholders of earlier sheets replaced, "auto" types
// resolved), formatting and settings (placeholders of earlier sheets and of the sheet
// itself replaced), the first sheet active. One transaction: a refused row leaves no
// workbook. Answers the workbook as read after the commit.
// Day placeholders "{{day:N}}" (N a whole number of days, signed or not) in cell values become
// the creation day moved by N days, written "year,month,day" for DATE(): a template's sample
// dates then stand where they stood for its author on the day the workbook is made.
[[nodiscard]] std::expected<Spreadsheet, CommandError> tabrio_instantiate_template(db::TenantScopedConn& conn,
                                                                                   std::string_view template_id,
                                                                                   std::string_view name);

// The local calendar day today, the creation day of a workbook made now.
[[nodiscard]] std::chrono::sys_days local_today();

// Every well-formed "{{day:N}}" of the text replaced as above; anything else is left as it is.
[[nodiscard]] std::string with_days(std::string_view text, std::chrono::sys_days today);

} // namespace varelix::tabrio
