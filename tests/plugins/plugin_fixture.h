// An application for the shell-service tests: the real context (with the test's own
// updater key and feed), a headless shell, the storage state of a temporary base folder,
// and the headless services; calls go through the router as a page's would.
#pragma once

#include "app/app.h"
#include "context/app_context.h"
#include "context/storage_state.h"
#include "plugins/fs_scope.h"
#include "plugins/plugin_router.h"
#include "plugins/plugin_services.h"
#include "support/call.h"
#include "support/headless_shell.h"
#include "support/temp_dir.h"

#include <chrono>
#include <stdexcept>

namespace varelix::testing {

struct PluginFixture {
    TempDir root;
    std::filesystem::path app_data = root.path() / "xdg-data" / "app.varelix.desktop";
    HeadlessShell shell{app_data};
    AppContext context = generate_context(FrontendAssets{});
    App app;
    std::shared_ptr<plugins::HeadlessNotifier> notifier = std::make_shared<plugins::HeadlessNotifier>();

    // `data_dir` empty: the data folder is the base folder (the default installation).
    explicit PluginFixture(std::filesystem::path base = {}, std::filesystem::path data_dir = {}) {
        if (base.empty())
            base = app_data;
        if (data_dir.empty())
            data_dir = base;
        std::filesystem::create_directories(base);
        std::filesystem::create_directories(data_dir);
        app.shell = &shell;
        app.context = &context;
        app.states.emplace<StorageState>(StorageState{base, data_dir, base, data_dir != base});
    }

    // Registers the services; the updater is aimed at `executable` with this feed and key.
    void install(plugins::UpdaterSettings updater = {}) {
        plugins::PluginServices services;
        services.notifier = notifier;
        services.updater = std::make_shared<plugins::Updater>(std::move(updater));
        (void)plugins::install_plugin_services(app, std::move(services));
    }

    // One page call from the window `label`, waited for.
    InvokeOutcome call(std::string_view name, nlohmann::json args = nlohmann::json::object(),
                       std::string_view label = "main") {
        PendingCall pending;
        plugins::plugin_invoke(app, label, PageOrigin::Local, name, std::move(args), pending.reply());
        auto outcome = pending.wait(std::chrono::seconds(30));
        if (!outcome)
            throw std::runtime_error("no answer to " + std::string(name));
        return std::move(*outcome);
    }
};

} // namespace varelix::testing
