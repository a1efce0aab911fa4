// The dashboard store: one row per dashboard and tenant, whose definition is JSON text kept
// opaque (checked for size and syntax, stored byte for byte); deletion is a tombstone.
#pragma once

#include "bi/bi_error.h"
#include "db/tenant.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varelix::bi {

// Holds the dashboard as stored, the input that creates one and the patch that changes one, with
// the checks and store calls that use them. Insert and update call the validators themselves, so
// their callers can pass raw text. List, get, insert and update give back whole dashboards; delete
// gives only success or an error.
struct BiDashboard {
    std::string id;
    std::string name;
    std::string definition_json;
    // Set from now_ms at insertion; updates leave it alone.
    int64_t created_at = 0;
    int64_t updated_at = 0;
};

struct BiDashboardInput {
    std::string name;
    std::string definition_json;
};

// An empty optional keeps the stored value; a patch with both empty is refused.
struct BiDashboardPatch {
    std::optional<std::string> name;
    std::optional<std::string> definition_json;
};

// Counted after trimming, in characters and not bytes.
inline constexpr std::size_t MAX_DASHBOARD_NAME_CHARS = 200;
// Counted in bytes of the text as received.
inline constexpr std::size_t MAX_DEFINITION_BYTES = 2097152;

[[nodiscard]] std::expected<void, BiError> validate_dashboard_id(std::string_view id);
[[nodiscard]] std::expected<std::string, BiError> validate_dashboard_name(std::string_view name);
[[nodiscard]] std::expected<void, BiError> validate_dashboard_definition(std::string_view definition);

[[nodiscard]] std::expected<std::vector<BiDashboard>, BiError> list_dashboards(db::TenantScopedConn& conn);
[[nodiscard]] std::expected<std::optional<BiDashboard>, BiError> get_dashboard(db::TenantScopedConn& conn,
                                                                                 std::string const& id);
[[nodiscard]] std::expected<BiDashboard, BiError> insert_dashboard(db::TenantScopedConn& conn,
                                                                   BiDashboardInput const& input);
[[nodiscard]] std::expected<BiDashboard, BiError> update_dashboard(db::TenantScopedConn& conn, std::string const& id,
                                                                   BiDashboardPatch const& patch);
[[nodiscard]] std::expected<void, BiError> delete_dashboard(db::TenantScopedConn& conn, std::string const& id);

} // namespace varelix::bi
