// Named ranges of a workbook: a name formulas can use for a cell or a rectangle. Names are
// unique within a workbook without regard to letter case, since formulas resolve them that
// way; the reference is stored as written and never rewritten here.
#pragma once

#include "core/app_error.h"
#include "core/change.h"
#include "db/tenant.h"
#include "tabrio/records.h"

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varelix::tabrio {

struct NamedRangeInput {
    std::string spreadsheet_id;
    std::optional<std::string> sheet_id;
    std::string name;
    std::string range_ref;
    std::optional<std::string> description;
};

// Name and reference: absent or null leave them; description: absent leaves, null clears.
struct NamedRangePatch {
    std::optional<std::string> name;
    std::optional<std::string> range_ref;
    Change<std::string> description;
};

// Name and reference rules first, then the workbook (NotFound "spreadsheet {}") and the
// sheet of a sheet-scoped range (NotFound "sheet {}"); a name already used in the workbook
// in any letter case is InvalidInput. Check and insert are one write transaction, so two
// creates racing for "Total" and "TOTAL" cannot both succeed.
[[nodiscard]] std::expected<NamedRange, CommandError> tabrio_create_named_range(db::TenantScopedConn& conn,
                                                                                NamedRangeInput const& input);

// Both scopes, by name in byte order; an unknown workbook gives an empty list.
[[nodiscard]] std::expected<std::vector<NamedRange>, CommandError> tabrio_list_named_ranges(
    db::TenantScopedConn& conn, std::string_view spreadsheet_id);

// Rules of the fields sent, NotFound (the id), then the merged row written with a new
// updated_at even when nothing changes; a new name must be free in any letter case, as for create.
[[nodiscard]] std::expected<NamedRange, CommandError> tabrio_update_named_range(db::TenantScopedConn& conn,
                                                                                std::string_view id,
                                                                                NamedRangePatch const& patch);

[[nodiscard]] std::expected<void, CommandError> tabrio_delete_named_range(db::TenantScopedConn& conn,
                                                                          std::string_view id);

// The reference of the range with exactly that name (no trimming, no case folding), or
// nothing; empty arguments answer nothing without a query.
[[nodiscard]] std::expected<std::optional<std::string>, CommandError> tabrio_resolve_named_range(
    db::TenantScopedConn& conn, std::string_view spreadsheet_id, std::string_view name);

} // namespace varelix::tabrio
