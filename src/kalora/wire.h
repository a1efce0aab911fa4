// The calendar's arguments read from JSON and its replies written to JSON, keys in their
// documented order. Included by commands.cpp only.
#pragma once

#include "ipc/args.h"
#include "kalora/event.h"
#include "kalora/events.h"
#include "kalora/ical_export.h"
#include "kalora/ical_import.h"
#include "kalora/occurrences.h"
#include "kalora/search.h"

#include <nlohmann/json.hpp>

#include <expected>
#include <optional>
#include <string_view>
#include <vector>

namespace varelix::kalora {

// `input` / `patch`: title, starts_at and ends_at required; other members optional.
[[nodiscard]] std::expected<EventInput, ArgError> read_event_input(Args const& args, std::string_view key);
// {from, to} or [from, to].
[[nodiscard]] std::expected<EventRange, ArgError> read_event_range(Args const& args, std::string_view key);
[[nodiscard]] std::expected<std::optional<EventRange>, ArgError> read_optional_event_range(Args const& args,
                                                                                           std::string_view key);
// "this_only", "this_and_future" or "all".
[[nodiscard]] std::expected<EditScope, ArgError> read_edit_scope(Args const& args, std::string_view key);

// The sixteen keys in their order, null for an absent member.
[[nodiscard]] nlohmann::ordered_json event_json(Event const& event);
[[nodiscard]] nlohmann::ordered_json occurrence_json(EventOccurrence const& occurrence);
[[nodiscard]] nlohmann::ordered_json import_report_json(IcalImportReport const& report);
[[nodiscard]] nlohmann::ordered_json export_report_json(IcalExportReport const& report);
[[nodiscard]] nlohmann::ordered_json search_hit_json(EventSearchHit const& hit);
[[nodiscard]] nlohmann::ordered_json event_color_json(EventColor const& color);

} // namespace varelix::kalora
