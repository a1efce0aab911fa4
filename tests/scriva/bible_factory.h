// Story bible rows for the tests, made through the create commands with defaults filled in:
// make_entity(s, {.name = "Alice"}), make_time(s, doc, 10, "Prologue"), make_fact(s, {...}).
#pragma once

#include "scriva/scriva_factory.h"

#include <nlohmann/json.hpp>

#include <string>

namespace varelix::testing {

struct EntityFields {
    std::string name = "Alice";
    std::string type = "character";
    nlohmann::json document_id = nullptr; // null: global
};

inline nlohmann::ordered_json make_entity(SessionFixture& s, EntityFields const& fields = {}) {
    nlohmann::json input = {{"type", fields.type}, {"name", fields.name}};
    if (!fields.document_id.is_null())
        input["document_id"] = fields.document_id;
    return s.ok("cmd_scriva_create_entity", {{"input", input}});
}

inline std::string make_entity_id(SessionFixture& s, EntityFields const& fields = {}) {
    return make_entity(s, fields)["id"];
}

inline std::string make_time(SessionFixture& s, std::string const& document_id, int64_t story_order,
                             std::string const& label = "T") {
    return s.ok("cmd_scriva_create_narrative_time",
                {{"input", {{"document_id", document_id}, {"label", label}, {"story_order", story_order}}}})["id"];
}

// `input` is an EntityFactInput; the answer is the created fact.
inline nlohmann::ordered_json make_fact(SessionFixture& s, nlohmann::json const& input) {
    return s.ok("cmd_scriva_create_fact", {{"input", input}});
}

inline nlohmann::json invalid(std::string const& message) {
    return {{"kind", "InvalidInput"}, {"message", message}};
}

} // namespace varelix::testing
