// The JSON text of a call, read once for every command: the page's bridge and the test
// harness both hand their body here. The JSON library alone would keep the last of two
// members with the same name, so a record sent as {"name":"A","name":"B"} would quietly
// become "B"; the reading notes the first repeated member instead, and the dispatcher
// refuses the call for the argument that holds it before any command runs.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace varelix {

// A member name met twice in one object of the payload.
struct RepeatedMember {
    std::string argument; // the top-level key whose value holds the object (or the key itself)
    std::string member;   // the repeated name
    bool operator==(RepeatedMember const&) const = default;
};

// The payload of one call, as the dispatcher receives it.
struct CallBody {
    nlohmann::json payload = nlohmann::json::object();
    std::optional<RepeatedMember> repeated;

    CallBody() = default;
    // A payload already built (a raw byte payload, a value made in the program): nothing
    // in it can be repeated.
    CallBody(nlohmann::json value) : payload(std::move(value)) {}
};

// One JSON value, with nothing but white space around it; nullopt when the text is not
// JSON. Linear in the text: each object's names are kept in a set while it is open.
[[nodiscard]] std::optional<CallBody> parse_call_body(std::string_view text);

} // namespace varelix
