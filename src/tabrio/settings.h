// Free settings of a sheet or of a workbook: one opaque JSON document per key, checked
// for syntax and size only and stored exactly as received.
#pragma once

#include "core/app_error.h"
#include "db/tenant.h"
#include "tabrio/records.h"

#include <expected>
#include <string_view>
#include <vector>

namespace varelix::tabrio {

enum class SettingOwner { Sheet, Spreadsheet };

// By key in byte order; an unknown owner gives an empty list.
[[nodiscard]] std::expected<std::vector<SheetSetting>, CommandError> tabrio_get_settings(db::TenantScopedConn& conn,
                                                                                         SettingOwner owner,
                                                                                         std::string_view owner_id);

// Id, key and value checks, then NotFound "sheet {}" / "spreadsheet {}", then one upsert
// stamped with the time and this installation's device id.
[[nodiscard]] std::expected<void, CommandError> tabrio_set_setting(db::TenantScopedConn& conn, SettingOwner owner,
                                                                   std::string_view owner_id, std::string_view key,
                                                                   std::string_view value_json);

// Id and key checks, then one delete; a key that is not set is no error.
[[nodiscard]] std::expected<void, CommandError> tabrio_delete_setting(db::TenantScopedConn& conn, SettingOwner owner,
                                                                      std::string_view owner_id, std::string_view key);

// Leaves the workbook with exactly these settings: every current one deleted, then each
// written in order through tabrio_set_setting (checks included); the first refusal ends
// the work. Opens no transaction: the caller's makes it all or nothing.
[[nodiscard]] std::expected<void, CommandError> replace_spreadsheet_settings(db::TenantScopedConn& conn,
                                                                             std::string_view spreadsheet_id,
                                                                             std::vector<SheetSetting> const& settings);

} // namespace varelix::tabrio
