// Full-text search over live events and the colour palette; and the repair that makes the
// search index agree with its triggers for events trashed before the index existed.
#pragma once

#include "core/app_error.h"
#include "db/connection.h"
#include "db/tenant.h"
#include "kalora/event.h"

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace varelix::kalora {

inline constexpr size_t max_search_hits = 50;

struct EventSearchHit {
    Event event;
    double rank = 0; // bm25: lower is better
};

struct EventColor {
    int64_t id = 0;
    std::string name;
    std::string hex_clair;
    std::string hex_sombre;
    std::string hex_nuit;
};

// The FTS5 expression of a query: each run of letters and digits as a quoted prefix, all
// required; empty when the query holds no letter or digit.
[[nodiscard]] std::string search_expression(std::string_view query);

// At most 50 live events of the tenant matching every word, best first; [] without SQL
// for a query without words.
[[nodiscard]] std::expected<std::vector<EventSearchHit>, CommandError> search_events(db::TenantScopedConn& conn,
                                                                                     std::string_view query);
[[nodiscard]] std::expected<std::vector<EventColor>, CommandError> list_event_colors(db::TenantScopedConn& conn);

// Indexes the trashed events the index's first back-fill left out (it took live rows only,
// while the update trigger removes the old values of every row): afterwards an update or
// delete of any row finds its values in the index. Live events are not touched. Cheap when
// there is nothing to repair; safe to run at every session start.
[[nodiscard]] std::expected<int64_t, AppError> repair_search_index(db::Connection& connection);

} // namespace varelix::kalora
