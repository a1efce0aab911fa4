// The updater service: check answers null or {version, currentVersion, date, body};
// download answers {size}; install answers {version?, path}; download_and_install both.
#include "app/app.h"
#include "platform/shell.h"
#include "plugins/plugin_handlers.h"
#include "plugins/plugin_services.h"

namespace varelix::plugins {

namespace {

Updater& updater_of(PluginCall const& call) { return *ensure_plugin_services(*call.app)->updater; }

// Tells the page how far the package's download has come, at most once per percent (or once
// per mebibyte when the feed announces no length).
DownloadProgress progress_events(App& app) {
    return [&app, last = std::size_t(0), shown = false](std::size_t received, std::optional<std::size_t> total) mutable {
        auto step = total && *total > 0 ? received * 100 / *total : received >> 20;
        if (shown && step == last)
            return;
        shown = true;
        last = step;
        if (!app.shell)
            return;
        nlohmann::ordered_json payload;
        payload["received"] = received;
        payload["total"] = total ? nlohmann::ordered_json(*total) : nlohmann::ordered_json(nullptr);
        app.shell->emit("updater://progress", payload);
    };
}

PluginResult installed(std::filesystem::path const& path) {
    nlohmann::ordered_json reply;
    reply["path"] = path.string();
    return reply;
}

} // namespace

PluginResult updater_check(PluginCall const& call) {
    auto found = updater_of(call).check();
    if (!found)
        return failed(found.error());
    if (!*found)
        return nlohmann::ordered_json(nullptr);
    nlohmann::ordered_json reply;
    reply["version"] = (*found)->version;
    reply["currentVersion"] = (*found)->current_version;
    reply["date"] = (*found)->date;
    reply["body"] = (*found)->body;
    return reply;
}

PluginResult updater_download(PluginCall const& call) {
    auto size = updater_of(call).download(progress_events(*call.app));
    if (!size)
        return failed(size.error());
    nlohmann::ordered_json reply;
    reply["size"] = *size;
    return reply;
}

PluginResult updater_install(PluginCall const& call) {
    auto path = updater_of(call).install();
    if (!path)
        return failed(path.error());
    return installed(*path);
}

PluginResult updater_download_and_install(PluginCall const& call) {
    auto& updater = updater_of(call);
    auto size = updater.download(progress_events(*call.app));
    if (!size)
        return failed(size.error());
    auto path = updater.install();
    if (!path)
        return failed(path.error());
    return installed(*path);
}

} // namespace varelix::plugins
