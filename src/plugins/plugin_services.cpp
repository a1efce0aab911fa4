// Headless notifier, event listener registry and the registration of the services.
#include "plugins/plugin_services.h"

#include <algorithm>

namespace varelix::plugins {

std::expected<void, std::string> HeadlessNotifier::notify(Notification const& notification) {
    std::lock_guard lock(m_mutex);
    m_raised.push_back(notification);
    return {};
}

// Returns a copy made under the lock, so the caller can read it while other threads go on
// notifying.
std::vector<Notification> HeadlessNotifier::raised() const {
    std::lock_guard lock(m_mutex);
    return m_raised;
}

bool is_valid_event_name(std::string_view event) {
    if (event.empty())
        return false;
    // Explicit ASCII ranges keep the result independent of the locale; the bytes of an accented
    // UTF-8 letter are refused.
    return std::all_of(event.begin(), event.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '/' ||
               c == ':' || c == '_';
    });
}

std::expected<std::uint32_t, std::string> EventListeners::listen(std::string_view window_label,
                                                                 std::string_view event) {
    // Checked before an id is drawn, so a refused name uses none up. The error carries the refused
    // name itself.
    if (!is_valid_event_name(event))
        return std::unexpected(std::string(event));
    std::lock_guard lock(m_mutex);
    // One counter serves all windows and events, so an id is not tied to one event's list.
    auto id = m_next_id++;
    m_listeners[{std::string(window_label), std::string(event)}].push_back(id);
    return id;
}

void EventListeners::unlisten(std::string_view window_label, std::string_view event, std::uint32_t id) {
    std::lock_guard lock(m_mutex);
    // The window and event must match those given to listen; the right id under another pair
    // removes nothing.
    auto it = m_listeners.find({std::string(window_label), std::string(event)});
    if (it == m_listeners.end())
        return;
    std::erase(it->second, id);
    // Dropping the emptied list keeps the map from growing with every event once listened to.
    if (it->second.empty())
        m_listeners.erase(it);
}

std::size_t EventListeners::count(std::string_view window_label, std::string_view event) const {
    std::lock_guard lock(m_mutex);
    auto it = m_listeners.find({std::string(window_label), std::string(event)});
    return it == m_listeners.end() ? 0 : it->second.size();
}

UpdaterSettings updater_settings_of(AppContext const& context) {
    return UpdaterSettings{context.updater.endpoints, context.updater.pubkey, context.version, current_executable()};
}

PluginServices headless_plugin_services(App const& app) {
    PluginServices services;
    services.notifier = std::make_shared<HeadlessNotifier>();
    // Without a context the updater gets default settings, so the pointer is still never null.
    services.updater = std::make_shared<Updater>(app.context ? updater_settings_of(*app.context) : UpdaterSettings{});
    return services;
}

std::shared_ptr<PluginServices> install_plugin_services(App& app, PluginServices services) {
    // Makes the lookup and the registration one step. Otherwise two threads could both find
    // nothing and each register its own set; here the later one gets the first set back and its
    // own is dropped.
    static std::mutex registration;
    std::lock_guard lock(registration);
    if (auto existing = app.states.try_get<PluginServices>())
        return existing;
    auto shared = std::make_shared<PluginServices>(std::move(services));
    app.states.manage<PluginServices>(shared);
    return shared;
}

std::shared_ptr<PluginServices> ensure_plugin_services(App& app) {
    // This first look only spares building services needlessly. Two threads may both pass it, and
    // install_plugin_services then settles on one set.
    if (auto existing = app.states.try_get<PluginServices>())
        return existing;
    return install_plugin_services(app, headless_plugin_services(app));
}

} // namespace varelix::plugins
