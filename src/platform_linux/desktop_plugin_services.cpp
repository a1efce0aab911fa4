// Desktop services assembly and the bridge's entry.
#include "platform_linux/desktop_plugin_services.h"

#include "platform_linux/gtk_dialogs.h"
#include "platform_linux/libnotify_notifier.h"
#include "platform_linux/process_restart.h"
#include "plugins/plugin_router.h"

namespace varelix::platform {

// Builds the desktop implementations of the plugin services and routes page calls to them. The
// first call finds no PluginServices in the app's states and installs a set; later calls go
// straight on to the router, marked as coming from a local page. A missing app context gives the
// notifier a fixed name and the updater default settings.
plugins::PluginServices desktop_plugin_services(App& app) {
    plugins::PluginServices services;
    services.dialogs = std::make_shared<GtkDialogs>(app);
    services.notifier = std::make_shared<LibnotifyNotifier>(app.context ? app.context->product_name : "VARELIX");
    services.process = std::make_shared<ExecRestart>();
    services.updater = std::make_shared<plugins::Updater>(
        app.context ? plugins::updater_settings_of(*app.context) : plugins::UpdaterSettings{});
    return services;
}

void plugin_invoke_from_page(App& app, std::string_view window_label, std::string_view name, nlohmann::json args,
                             InvokeReply reply) {
    if (!app.states.try_get<plugins::PluginServices>())
        (void)plugins::install_plugin_services(app, desktop_plugin_services(app));
    plugins::plugin_invoke(app, window_label, PageOrigin::Local, name, std::move(args), std::move(reply));
}

} // namespace varelix::platform
