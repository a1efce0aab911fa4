// The one entry for the shell services that pages call by "plugin:<plugin>|<command>". Every
// call meets the permission table first (only pages of the window "main" from our own
// assets, only the table's keys); a refused call answers "Command <name> not allowed by ACL"
// before any service code runs. Allowed keys that this platform does not provide answer
// "service non disponible sur cette plateforme : <name>".
#pragma once

#include "app/app.h"
#include "context/permissions.h"
#include "ipc/dispatcher.h"

#include <nlohmann/json.hpp>

#include <string_view>

namespace varelix::plugins {

inline constexpr std::string_view PLUGIN_PREFIX = "plugin:";

[[nodiscard]] inline bool is_plugin_command(std::string_view name) { return name.starts_with(PLUGIN_PREFIX); }

// Answers exactly once through `reply`, now or later and from any thread (file, network
// and notification work runs on the blocking pool, dialogs on the main thread).
void plugin_invoke(App& app, std::string_view window_label, PageOrigin origin, std::string_view name,
                   nlohmann::json args, InvokeReply reply);

// The same for a page of our own assets, with the dispatcher's signature, for the callers
// that route by name (the test harness).
void plugin_invoke_local(App& app, std::string_view window_label, std::string_view name, nlohmann::json args,
                         InvokeReply reply);

// The keys that have an implementation here (for tests and the report of what is left).
[[nodiscard]] bool is_implemented_plugin_command(std::string_view name);

} // namespace varelix::plugins
