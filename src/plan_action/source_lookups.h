// Questions asked from the side of the artefacts, across all the tenant's live actions: the
// sources of many actions at once, how many actions point at each artefact (by id, or by
// the canonical path of an indexed file or folder), and the actions of one artefact. Each
// list travels to SQL as one JSON array, so one statement serves any number of strings.
// Read-only.
#pragma once

#include "db/tenant.h"
#include "plan_action/action.h"
#include "plan_action/plan_action_error.h"
#include "plan_action/source.h"

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace varelix::plan_action {

// One entry per distinct requested string, in the order first requested.
template <typename T>
using KeyedAnswer = std::vector<std::pair<std::string, T>>;

// Each requested id with its live sources, oldest first; an id of no live action of the
// tenant keeps an empty list.
[[nodiscard]] std::expected<KeyedAnswer<std::vector<ActionSource>>, PlanActionError>
list_sources_for_actions(db::TenantScopedConn& conn, std::vector<std::string> const& action_ids);

// Each path with the number of live anchors of `source_type` ("foldane_file", active index
// rows only, or "foldane_folder") on live actions, through the tenant's index rows with that
// path; other types count 0. InvalidInput for an empty type with a non-empty list.
[[nodiscard]] std::expected<KeyedAnswer<uint32_t>, PlanActionError>
count_by_source_paths(db::TenantScopedConn& conn, std::string_view source_type, std::vector<std::string> const& paths);

// Each source id with the number of live actions anchored to it by a live source of the type.
[[nodiscard]] std::expected<KeyedAnswer<uint32_t>, PlanActionError>
count_by_sources(db::TenantScopedConn& conn, std::string_view source_type, std::vector<std::string> const& source_ids);

// The live actions anchored to the artefact, most recently changed first.
[[nodiscard]] std::expected<std::vector<Action>, PlanActionError>
list_actions_by_source(db::TenantScopedConn& conn, std::string_view source_type, std::string_view source_id);

} // namespace varelix::plan_action
