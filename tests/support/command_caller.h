// The one calling surface of the command-level fixtures: a command by name with JSON
// arguments, through the real dispatcher, from the main window, waiting for its answer.
#pragma once

#include "app/app.h"
#include "support/call.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace varelix::testing {

class CommandCaller {
public:
    virtual ~CommandCaller() = default;

    // The whole outcome of one call.
    [[nodiscard]] InvokeOutcome call(std::string_view command, nlohmann::json args = nlohmann::json::object()) {
        return answered_call(caller_app(), command, std::move(args));
    }
    // The success value; throws (failing the test with the reply's text) on anything else.
    nlohmann::ordered_json ok(std::string_view command, nlohmann::json args = nlohmann::json::object()) {
        return ok_value(caller_app(), command, std::move(args));
    }
    // The error value; throws when the call succeeded.
    nlohmann::ordered_json error(std::string_view command, nlohmann::json args = nlohmann::json::object()) {
        return error_value(caller_app(), command, std::move(args));
    }
    // The error value as compact JSON text, keys in the order they were sent.
    std::string error_text(std::string_view command, nlohmann::json args = nlohmann::json::object()) {
        return error(command, std::move(args)).dump();
    }

protected:
    [[nodiscard]] virtual App& caller_app() = 0;
};

} // namespace varelix::testing
