// The dashboards' wire: reading their records out of a command's arguments (failures are
// the dispatcher's invalid-args texts) and their JSON forms.
#pragma once

#include "bi/dashboards.h"
#include "bi/describe.h"
#include "bi/sample.h"
#include "bi/sql.h"
#include "ipc/args.h"

#include <nlohmann/json.hpp>

#include <expected>
#include <string_view>

namespace varelix::bi {

[[nodiscard]] std::expected<BiQueryInput, ArgError> read_query_input(Args const& args, std::string_view key);
[[nodiscard]] std::expected<BiSource, ArgError> read_source(Args const& args, std::string_view key);
[[nodiscard]] std::expected<BiDashboardInput, ArgError> read_dashboard_input(Args const& args, std::string_view key);
[[nodiscard]] std::expected<BiDashboardPatch, ArgError> read_dashboard_patch(Args const& args, std::string_view key);

[[nodiscard]] nlohmann::ordered_json query_result_json(BiQueryResult const& result);
[[nodiscard]] nlohmann::ordered_json description_json(BiSourceDescription const& description);
[[nodiscard]] nlohmann::ordered_json sample_json(BiSampleResult const& result);
[[nodiscard]] nlohmann::ordered_json dashboard_json(BiDashboard const& dashboard);

} // namespace varelix::bi
