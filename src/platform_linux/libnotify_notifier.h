// System notifications through libnotify (the freedesktop notification server on D-Bus).
#pragma once

#include "plugins/plugin_services.h"

#include <mutex>
#include <string>

namespace varelix::platform {

class LibnotifyNotifier final : public plugins::Notifier {
public:
    explicit LibnotifyNotifier(std::string application_name) : m_application_name(std::move(application_name)) {}

    // Blocks on the D-Bus call; the server's error text when it refuses or is absent.
    [[nodiscard]] std::expected<void, std::string> notify(plugins::Notification const& notification) override;

private:
    std::string m_application_name;
    std::mutex m_mutex; // libnotify keeps process-wide state: one call at a time
};

} // namespace varelix::platform
