// GtkShell's second window (the audience window of a presentation) and the screens it is
// placed on. The window service has already checked the label and the page; the window
// shows our own page under its own label, so the dispatcher refuses its calls to commands.
#include "platform_linux/gtk_shell.h"

#include "logfile/log.h"
#include "platform_linux/main_thread.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace varelix::platform {

namespace {

// Opens, replaces and closes a single extra window beside the main one, and reports the screens
// and which of them a window is on. The four public calls hand a lambda to run_on_main and return
// its result. m_extra_window and m_extra_label are set together on opening and cleared together,
// by an explicit close or by the window's "destroy" signal. Screen rectangles are logical pixels
// times the scale: an area of 1920x1080 at scale 2 is reported as 3840x2160.
Monitor read_monitor(GdkMonitor* monitor) {
    GdkRectangle area{};
    gdk_monitor_get_geometry(monitor, &area);
    int scale = gdk_monitor_get_scale_factor(monitor);
    char const* model = gdk_monitor_get_model(monitor);
    // GTK gives logical pixels; callers expect the screen's own pixels and its scale.
    return Monitor{model ? model : "", area.x * scale, area.y * scale, area.width * scale, area.height * scale,
                   static_cast<double>(scale)};
}

} // namespace

std::expected<void, std::string> GtkShell::create_window(NewWindow const& window) {
    return run_on_main([this, window]() -> std::expected<void, std::string> {
        if (!m_application)
            return std::unexpected(std::string(NO_WINDOWS_TEXT));
        open_extra_window(window);
        return {};
    });
}

std::expected<void, std::string> GtkShell::destroy_window(std::string_view label) {
    return run_on_main([this, label = std::string(label)]() -> std::expected<void, std::string> {
        // A label that matches nothing still returns success, so closing a window that is already
        // gone is harmless.
        if (m_extra_window && m_extra_label == label)
            close_extra_window();
        return {};
    });
}

std::expected<std::vector<Monitor>, std::string> GtkShell::monitors() {
    return run_on_main([]() -> std::expected<std::vector<Monitor>, std::string> {
        GdkDisplay* display = gdk_display_get_default();
        if (!display)
            return std::unexpected(std::string(NO_WINDOWS_TEXT));
        std::vector<Monitor> found;
        for (int i = 0; i < gdk_display_get_n_monitors(display); ++i)
            found.push_back(read_monitor(gdk_display_get_monitor(display, i)));
        return found;
    });
}

std::expected<std::optional<Monitor>, std::string> GtkShell::monitor_of(std::string_view label) {
    return run_on_main([this, label = std::string(label)]() -> std::expected<std::optional<Monitor>, std::string> {
        GtkWidget* window = label == MAIN_WINDOW_LABEL ? m_main_window
                            : label == m_extra_label   ? m_extra_window
                                                       : nullptr;
        // A widget has a GdkWindow once it is realized; before that the answer is an empty
        // optional, not an error.
        GdkWindow* shown = window ? gtk_widget_get_window(window) : nullptr;
        if (!shown)
            return std::optional<Monitor>();
        GdkMonitor* monitor = gdk_display_get_monitor_at_window(gdk_window_get_display(shown), shown);
        return monitor ? std::optional(read_monitor(monitor)) : std::optional<Monitor>();
    });
}

void GtkShell::open_extra_window(NewWindow const& request) {
    // There is room for one extra window, so a new request replaces the old one even when the
    // labels differ.
    if (m_extra_window)
        close_extra_window();
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_application_add_window(m_application, GTK_WINDOW(window));
    gtk_window_set_title(GTK_WINDOW(window), request.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(window), request.width, request.height);
    // The position counts only when both coordinates are given; with x alone the window manager
    // chooses.
    if (request.x && request.y)
        gtk_window_move(GTK_WINDOW(window), *request.x, *request.y);
    gtk_window_set_focus_on_map(GTK_WINDOW(window), request.focus);
    WebKitWebView* view = new_web_view(request.label);
    // Connected before the load below, so that the first navigation already passes the origin
    // check.
    hold_to_own_pages(view);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                         static_cast<GtkShell*>(self)->forget_extra_window();
                     }),
                     this);
    m_extra_window = window;
    m_extra_label = request.label;
    std::string uri = std::string(MAIN_PAGE_URI).substr(0, std::string_view(MAIN_PAGE_URI).rfind('/') + 1) + request.page;
    webkit_web_view_load_uri(view, uri.c_str());
    gtk_widget_show_all(window);
    if (request.fullscreen)
        gtk_window_fullscreen(GTK_WINDOW(window));
    log::info(log::lib, "fenêtre « {} » ouverte", request.label);
}

void GtkShell::close_extra_window() {
    GtkWidget* window = m_extra_window;
    // Cleared before the destroy, so the "destroy" handler finds nothing left to do and no member
    // points at a dying widget. The local copy keeps the pointer for the last step.
    forget_extra_window();
    gtk_widget_destroy(window);
}

void GtkShell::forget_extra_window() {
    m_extra_window = nullptr;
    m_extra_label.clear();
}

} // namespace varelix::platform
