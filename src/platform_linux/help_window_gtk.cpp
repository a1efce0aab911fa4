// GtkShell's help window: created on first use, reused and brought forward afterwards,
// held to our own help pages by its navigation policy; its calls to commands are refused by
// the dispatcher (its label is "aide").
#include "platform_linux/gtk_shell.h"

#include "help_window/help_page.h"
#include "logfile/log.h"
#include "platform_linux/main_thread.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace varelix::platform {

namespace {

constexpr std::string_view HELP_WINDOW_TARGET = "varelix_desktop_lib::help_window";

void open_external_help_link(GtkShell* shell, char const* uri) {
    if (help_navigation(uri) != HelpNavigation::OpenInBrowser)
        return;
    auto opened = shell->open_with_system(uri);
    if (!opened)
        log::warn(HELP_WINDOW_TARGET, "aide : lien externe non ouvert : {}", opened.error());
}

char const* requested_uri(WebKitPolicyDecision* decision) {
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    return webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
}

gboolean on_help_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                               gpointer self) {
    auto* shell = static_cast<GtkShell*>(self);
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        char const* uri = requested_uri(decision);
        open_external_help_link(shell, uri ? uri : "");
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION)
        return FALSE;
    char const* uri = requested_uri(decision);
    if (uri && help_navigation(uri) == HelpNavigation::Allow) {
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    open_external_help_link(shell, uri ? uri : "");
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

} // namespace

std::expected<void, std::string> GtkShell::open_help_window(std::string const& page_path,
                                                            std::optional<std::string> const& anchor) {
    auto url = help_page_url(page_path, anchor);
    auto title = std::string(help_window_title(page_path));
    return run_on_main([this, url, title] { return show_help_page(url, title); });
}

// Main thread. The title is set at creation only: a window opened on a French page keeps
// its French title when it moves to an English one, and the other way round.
std::expected<void, std::string> GtkShell::show_help_page(std::string const& url, std::string_view title) {
    if (!m_help_window) {
        m_help_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_application_add_window(m_application, GTK_WINDOW(m_help_window));
        gtk_window_set_title(GTK_WINDOW(m_help_window), std::string(title).c_str());
        gtk_window_set_default_size(GTK_WINDOW(m_help_window), HELP_WINDOW_WIDTH, HELP_WINDOW_HEIGHT);
        GdkGeometry geometry{};
        geometry.min_width = HELP_WINDOW_MIN_WIDTH;
        geometry.min_height = HELP_WINDOW_MIN_HEIGHT;
        gtk_window_set_geometry_hints(GTK_WINDOW(m_help_window), nullptr, &geometry, GDK_HINT_MIN_SIZE);
        m_help_view = new_web_view(std::string(HELP_WINDOW_LABEL));
        g_signal_connect(m_help_view, "decide-policy", G_CALLBACK(on_help_decide_policy), this);
        gtk_container_add(GTK_CONTAINER(m_help_window), GTK_WIDGET(m_help_view));
        // Closing the help window ends it; the next call makes a new one.
        g_signal_connect(m_help_window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                             auto* shell = static_cast<GtkShell*>(self);
                             shell->forget_help_window();
                         }),
                         this);
        webkit_web_view_load_uri(m_help_view, url.c_str());
        gtk_widget_show_all(m_help_window);
        gtk_window_present(GTK_WINDOW(m_help_window));
        return {};
    }
    webkit_web_view_load_uri(m_help_view, url.c_str());
    gtk_window_deiconify(GTK_WINDOW(m_help_window));
    gtk_widget_show(m_help_window);
    gtk_window_present(GTK_WINDOW(m_help_window));
    return {};
}

void GtkShell::forget_help_window() {
    m_help_window = nullptr;
    m_help_view = nullptr;
}

} // namespace varelix::platform
