// The automation switch and the WebDriver session's browsing context.
#include "platform_linux/automation.h"

#include "logfile/log.h"

#include <webkit2/webkit2.h>

#include <algorithm>

namespace varelix::platform {

namespace {

// Lets a WebDriver session drive an existing view. Once allow_automation() has enabled the
// context, each session that starts gets a handler that answers its requests for a view with that
// same one, passed along as signal data.
WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer view) {
    return WEBKIT_WEB_VIEW(view);
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer view) {
    log::info(log::lib, "session d'automatisation ouverte : {}", webkit_automation_session_get_id(session));
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), view);
}

} // namespace

bool automation_requested(std::vector<std::string> const& arguments) {
    // The size test keeps begin() + 1 valid for an empty list. The first element, the program
    // path, is skipped.
    return arguments.size() > 1 && std::find(arguments.begin() + 1, arguments.end(), AUTOMATION_ARGUMENT) != arguments.end();
}

void allow_automation(WebKitWebContext* context, WebKitWebView* view) {
    log::warn(log::lib, "automatisation autorisée : la fenêtre principale suit un pilote de test");
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), view);
}

} // namespace varelix::platform
