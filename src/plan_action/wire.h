// The action plans' wire: their records read out of a command's arguments (failures are the
// dispatcher's invalid-args texts, before the command runs) and their JSON forms, keys in
// the order the front end reads. Every record is also taken as an array of its fields in
// declaration order. Included by the commands only.
#pragma once

#include "ipc/args.h"
#include "plan_action/action.h"
#include "plan_action/listing.h"
#include "plan_action/project_metadata.h"
#include "plan_action/source.h"
#include "plan_action/source_lookups.h"
#include "plan_action/stats.h"

#include <nlohmann/json.hpp>

#include <expected>
#include <string_view>

namespace varelix::plan_action {

[[nodiscard]] std::expected<ActionInput, ArgError> read_action_input(Args const& args, std::string_view key);
[[nodiscard]] std::expected<ActionPatch, ArgError> read_action_patch(Args const& args, std::string_view key);
[[nodiscard]] std::expected<ListActionsRequest, ArgError> read_list_request(Args const& args, std::string_view key);
[[nodiscard]] std::expected<ActionSource, ArgError> read_action_source(Args const& args, std::string_view key);
[[nodiscard]] std::expected<ProjectMetadata, ArgError> read_metadata_record(Args const& args, std::string_view key);

// The twelve keys of the record, null for an absent value.
[[nodiscard]] nlohmann::ordered_json action_json(Action const& action);
// {actions, next_cursor, has_more}.
[[nodiscard]] nlohmann::ordered_json page_json(ActionPage const& page);
// {by_status, by_priority, overdue, due_this_week, orphan_count, total}.
[[nodiscard]] nlohmann::ordered_json stats_json(ActionStats const& stats);
// The eight keys of the record.
[[nodiscard]] nlohmann::ordered_json source_json(ActionSource const& source);
[[nodiscard]] nlohmann::ordered_json metadata_json(ProjectMetadata const& metadata);
// {requested string: sources}, {requested string: count}.
[[nodiscard]] nlohmann::ordered_json sources_by_action_json(KeyedAnswer<std::vector<ActionSource>> const& answer);
[[nodiscard]] nlohmann::ordered_json counts_json(KeyedAnswer<uint32_t> const& answer);

} // namespace varelix::plan_action
