// LibnotifyNotifier: notify_init once, then one NotifyNotification per call.
#include "platform_linux/libnotify_notifier.h"

#include <libnotify/notify.h>

namespace varelix::platform {

// Holds the lock from the initialisation check to the release of the notification, so two threads
// cannot both initialise libnotify; a failed initialisation is tried again on the next call.
std::expected<void, std::string> LibnotifyNotifier::notify(plugins::Notification const& notification) {
    std::lock_guard lock(m_mutex);
    if (!notify_is_initted() && !notify_init(m_application_name.c_str()))
        return std::unexpected(std::string("libnotify indisponible"));
    NotifyNotification* shown = notify_notification_new(
        notification.title.c_str(), notification.body.empty() ? nullptr : notification.body.c_str(),
        notification.icon.empty() ? nullptr : notification.icon.c_str());
    GError* error = nullptr;
    gboolean ok = notify_notification_show(shown, &error);
    g_object_unref(shown);
    if (!ok) {
        // The text is copied before the GError that owns it is freed; the fixed text covers a
        // failure that set no error.
        std::string text = error ? error->message : "refusée par le serveur de notifications";
        if (error)
            g_error_free(error);
        return std::unexpected(text);
    }
    return {};
}

} // namespace varelix::platform
