// The shell services of the desktop program: GTK dialogs, libnotify notifications and the
// exec restart, and the entry the invoke bridge hands "plugin:…" calls to.
#pragma once

#include "app/app.h"
#include "ipc/dispatcher.h"
#include "plugins/plugin_services.h"

#include <nlohmann/json.hpp>

#include <string_view>

namespace varelix::platform {

[[nodiscard]] plugins::PluginServices desktop_plugin_services(App& app);

// A call from a page of our own origin shown in the web view labelled `window_label`: the
// desktop services are installed on first use, then the call goes to the router.
void plugin_invoke_from_page(App& app, std::string_view window_label, std::string_view name, nlohmann::json args,
                             InvokeReply reply);

} // namespace varelix::platform
