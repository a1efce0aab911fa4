// The documents of the document-module tests, made through the create command with the
// defaults filled in: make_document(s, {.title = "Plan"}).
#pragma once

#include "support/session_fixture.h"

#include <nlohmann/json.hpp>

#include <string>

namespace varelix::testing {

struct DocumentFields {
    std::string title = "Doc";
    std::string content_json = "{}";
    nlohmann::json content_text = nullptr; // null: no plain text
};

// The created document as the command answered it.
inline nlohmann::ordered_json make_document(SessionFixture& s, DocumentFields const& fields = {}) {
    nlohmann::json input = {{"title", fields.title}, {"content_json", fields.content_json}};
    if (!fields.content_text.is_null())
        input["content_text"] = fields.content_text;
    return s.ok("cmd_scriva_create_document", {{"input", input}});
}

inline std::string make_document_id(SessionFixture& s, DocumentFields const& fields = {}) {
    return make_document(s, fields)["id"];
}

} // namespace varelix::testing
