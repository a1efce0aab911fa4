// One page call of a shell service as its handler sees it, and the shape of its answer.
// Handlers read their arguments with the program's own reader (the calling convention's
// texts), return a value or an error value, and never throw past the router.
#pragma once

#include "app/app.h"
#include "ipc/args.h"
#include "ipc/dispatcher.h"
#include "plugins/plugin_error.h"

#include <nlohmann/json.hpp>

#include <expected>
#include <string>

namespace varelix::plugins {

struct PluginCall {
    App* app;
    std::string window_label;
    std::string name; // "plugin:<plugin>|<command>", as the page named it
    nlohmann::json payload;
    InvokeReply reply;

    [[nodiscard]] Args args() const { return Args(name, payload); }
};

// A value, or the error value the page receives (a JSON string).
using PluginResult = std::expected<nlohmann::ordered_json, nlohmann::ordered_json>;

[[nodiscard]] inline PluginResult failed(PluginFailure const& failure) { return std::unexpected(failure.to_json()); }
[[nodiscard]] inline PluginResult failed(ArgError const& error) { return std::unexpected(error.to_json()); }

// Answers the call with a result; any thread.
void answer(PluginCall& call, PluginResult result);

} // namespace varelix::plugins
