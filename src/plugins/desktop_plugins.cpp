// The small services: the application's identity, event subscriptions, notifications and
// process restart. Arguments: event listen {event} → id, unlisten {event, eventId};
// notification notify {options: {title, body?, icon?}}.
#include "logfile/log.h"
#include "plugins/plugin_handlers.h"
#include "plugins/plugin_services.h"

namespace varelix::plugins {

PluginResult app_name(PluginCall const& call) { return nlohmann::ordered_json(call.app->context->product_name); }
PluginResult app_version(PluginCall const& call) { return nlohmann::ordered_json(call.app->context->version); }
PluginResult app_identifier(PluginCall const& call) { return nlohmann::ordered_json(call.app->context->identifier); }

// Subscribes the calling window to one event. The id answered here is what the page must hand back
// as eventId to event_unlisten.
PluginResult event_listen(PluginCall const& call) {
    auto event = call.args().text("event");
    if (!event)
        return failed(event.error());
    auto id = ensure_plugin_services(*call.app)->events->listen(call.window_label, *event);
    // A refused subscription is reported as an invalid event, with the name the page sent as its
    // detail.
    if (!id)
        return failed(PluginFailure{PluginError::InvalidEvent, *event});
    return nlohmann::ordered_json(*id);
}

PluginResult event_unlisten(PluginCall const& call) {
    auto args = call.args();
    auto event = args.text("event");
    if (!event)
        return failed(event.error());
    auto id = args.uint32("eventId");
    if (!id)
        return failed(id.error());
    // Window label, event name and id are passed together, and the page gets null whatever the
    // registry found, as no result is looked at.
    ensure_plugin_services(*call.app)->events->unlisten(call.window_label, *event, *id);
    return nlohmann::ordered_json(nullptr);
}

// The desktop lets every application notify; nothing is asked of the user.
PluginResult notification_is_permission_granted(PluginCall const&) { return nlohmann::ordered_json(true); }
// Answers the word for a granted permission at once, to agree with the plain true given above.
PluginResult notification_request_permission(PluginCall const&) { return nlohmann::ordered_json("granted"); }

PluginResult notification_notify(PluginCall const& call) {
    auto args = call.args();
    auto options = args.value("options");
    if (!options)
        return failed(options.error());
    // The type is checked before any member is looked up, because find and value below expect an
    // object.
    if (!options->is_object())
        return failed(args.invalid_type("options", *options, "struct NotifyOptions"));
    auto title = options->find("title");
    // An empty title is answered like an absent one, or one that is not a string: all three are
    // reported as a missing field.
    if (title == options->end() || !title->is_string() || title->get<std::string>().empty())
        return failed(args.invalid("options", "missing field `title`"));
    // Body and icon may be left out; each then reaches the notifier as an empty string.
    Notification notification{title->get<std::string>(), options->value("body", std::string()),
                              options->value("icon", std::string())};
    auto raised = ensure_plugin_services(*call.app)->notifier->notify(notification);
    if (!raised)
        return failed(PluginFailure{PluginError::Notification, raised.error()});
    return nlohmann::ordered_json(nullptr);
}

PluginResult process_restart(PluginCall const& call) {
    // The process service is optional: without one the page is told that this call, by its name,
    // is not available.
    auto process = ensure_plugin_services(*call.app)->process;
    if (!process)
        return failed(PluginFailure{PluginError::NotAvailable, call.name});
    log::info("varelix_desktop_lib::plugins", "redémarrage demandé par la page");
    auto restarted = process->restart(); // returns only on failure
    // Reaching this line means the program was not replaced, so the answer is a failure in either
    // case, with an empty text if the result holds no error.
    return failed(PluginFailure{PluginError::Restart, restarted ? "" : restarted.error()});
}

} // namespace varelix::plugins
