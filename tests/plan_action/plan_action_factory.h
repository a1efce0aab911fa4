// The actions of the action-plan tests, made through the create command with the defaults
// filled in: make_action(s, {.title = "Plan", .parent_id = root}).
#pragma once

#include "support/session_fixture.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace varelix::testing {

struct ActionFields {
    std::string title = "Action";
    std::optional<std::string> parent_id = std::nullopt;
    std::optional<std::string> status = std::nullopt;
    std::optional<std::string> priority = std::nullopt;
    std::optional<int64_t> due_date = std::nullopt;
    std::optional<std::string> description = std::nullopt;
};

// The created action as the command answered it.
inline nlohmann::ordered_json make_action(SessionFixture& s, ActionFields const& fields = {}) {
    nlohmann::json input = {{"title", fields.title}};
    if (fields.parent_id)
        input["parent_id"] = *fields.parent_id;
    if (fields.status)
        input["status"] = *fields.status;
    if (fields.priority)
        input["priority"] = *fields.priority;
    if (fields.due_date)
        input["due_date"] = *fields.due_date;
    if (fields.description)
        input["description"] = *fields.description;
    return s.ok("cmd_plan_action_create_action", {{"input", input}});
}

inline std::string make_action_id(SessionFixture& s, ActionFields const& fields = {}) {
    return make_action(s, fields)["id"];
}

// A source record as the front end sends it (created_at 0: stamped by the back end).
inline nlohmann::json source_record(std::string const& action_id, std::string const& type, std::string const& id,
                                    std::string const& label = "Libellé") {
    return {{"action_id", action_id}, {"source_type", type},       {"source_id", id},
            {"source_label", label},  {"source_deep_link", id},    {"source_removed_at", nullptr},
            {"is_primary", true},     {"created_at", 0}};
}

inline std::vector<std::string> keys_of(nlohmann::ordered_json const& object) {
    std::vector<std::string> keys;
    for (auto const& item : object.items())
        keys.push_back(item.key());
    return keys;
}

} // namespace varelix::testing
