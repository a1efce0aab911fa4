// GtkShell: application, single instance, main window, custom scheme, events and exit.
#include "platform_linux/gtk_shell.h"

#include "context/asset_resolver.h"
#include "core/unicode_text.h"
#include "lib/quit_handshake.h"
#include "logfile/log.h"
#include "logfile/logging.h"
#include "opened_files/opened_files_queue.h"
#include "platform_linux/app_icon.h"
#include "platform_linux/automation.h"
#include "platform_linux/invoke_bridge.h"
#include "platform_linux/main_thread.h"
#include "platform_linux/page_zoom.h"
#include "platform_linux/painting_mode.h"
#include "platform/own_origin.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <csignal>

namespace varelix::platform {

namespace {

// Runs the GTK application around one main window, whose page is served through a custom URI
// scheme. build must come before run, since run starts the application object that build creates
// and wires up. The "startup" signal then registers the scheme, creates the window and runs the
// setup step, while activation is what makes the window visible. emit, request_exit and
// show_main_window post their work to the main thread. request_exit ends the loop, after which run
// returns the exit code.
void serve_scheme_request(WebKitURISchemeRequest* request, gpointer user_data) {
    auto* shell = static_cast<GtkShell*>(user_data);
    std::string path = webkit_uri_scheme_request_get_path(request) ? webkit_uri_scheme_request_get_path(request) : "";
    auto asset = resolve_asset(shell->context(), path);
    if (!asset) {
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "asset not found");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    // The body moves to a heap string that the GBytes points into without copying. The string is
    // deleted when the last reference to the bytes goes, which can be after this function has
    // returned.
    auto* body = new std::string(std::move(asset->body));
    GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                               [](gpointer data) { delete static_cast<std::string*>(data); }, body);
    gsize size = g_bytes_get_size(bytes);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    // The stream holds its own reference to the bytes, so ours can go; the size was read
    // beforehand.
    g_bytes_unref(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
    webkit_uri_scheme_response_set_content_type(response, asset->mime_type.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    if (asset->content_security_policy)
        soup_message_headers_append(headers, "Content-Security-Policy", asset->content_security_policy->c_str());
    // The response takes ownership of the headers, which is why they are not released below,
    // unlike the response and the stream.
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    if (event == WEBKIT_LOAD_FINISHED)
        log::debug(log::lib, "page chargée : {}", webkit_web_view_get_uri(view));
}

// A blob URL made by one of our pages (a download the page builds) counts as ours.
bool main_window_may_show(char const* uri) {
    // A request without a URI is refused.
    if (!uri)
        return false;
    std::string_view text(uri);
    // A blob URL carries its creator's origin after the five characters "blob:", so what remains
    // can be judged like an ordinary address.
    if (text.starts_with("blob:"))
        text.remove_prefix(5);
    return is_own_origin(text);
}

// Our windows stay on our own origin, in every frame: another page in it could
// otherwise post to the invoke bridge. They never open windows of their own.
gboolean on_own_pages_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                               gpointer) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        // Ignoring the decision cancels the new window, and TRUE tells WebKit that the decision
        // has been made.
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    // Other kinds, such as response decisions, are left to WebKit's default handling.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION)
        return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    char const* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (main_window_may_show(uri)) {
        webkit_policy_decision_use(decision);
    } else {
        log::debug(log::lib, "navigation refusée hors de nos pages : {}", uri ? uri : "");
        webkit_policy_decision_ignore(decision);
    }
    return TRUE;
}

// Closing the main window only hides it; the tray and the shortcut bring it back.
gboolean on_main_delete(GtkWidget* window, GdkEvent*, gpointer) {
    gtk_widget_hide(window);
    // TRUE stops GTK's default handler, which would destroy the window and leave m_main_window and
    // m_main_view dangling.
    return TRUE;
}

void install_default_icon() {
    auto bytes = app_icon_png();
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    if (!loader)
        return;
    // The image is complete only after a successful close. It belongs to the loader, but GTK takes
    // its own reference, so releasing the loader below does not lose the icon.
    if (gdk_pixbuf_loader_write(loader, bytes.data(), bytes.size(), nullptr) && gdk_pixbuf_loader_close(loader, nullptr)) {
        if (GdkPixbuf* icon = gdk_pixbuf_loader_get_pixbuf(loader))
            gtk_window_set_default_icon(icon);
    }
    g_object_unref(loader);
}

std::string lossy(char const* text) {
    return text ? utf8_lossy(text) : std::string();
}

} // namespace

GtkShell::GtkShell(App& app, AppContext const& context) : m_app(app), m_context(context) {}

// The process ends right after the loop; GTK and WebKit objects are left to it.
GtkShell::~GtkShell() = default;

std::expected<void, std::string> GtkShell::build() {
    // The plain gtk_init would end the process when no display can be opened; this variant lets
    // the caller receive an error.
    if (!gtk_init_check(nullptr, nullptr))
        return std::unexpected(std::string("impossible d'ouvrir l'affichage"));
    // The identifier makes the instance unique on the session bus. The flags send a launch's
    // arguments to "command-line", including those forwarded by a second process, and let files
    // arrive through "open".
    m_application = gtk_application_new(m_context.identifier.c_str(),
                                        GApplicationFlags(G_APPLICATION_HANDLES_COMMAND_LINE | G_APPLICATION_HANDLES_OPEN));
    // Lets the desktop session ask us to end (query-end), which enters the quit handshake.
    g_object_set(m_application, "register-session", TRUE, nullptr);
    g_signal_connect(m_application, "startup",
                     G_CALLBACK(+[](GApplication*, gpointer self) { static_cast<GtkShell*>(self)->on_startup(); }), this);
    g_signal_connect(m_application, "activate",
                     G_CALLBACK(+[](GApplication*, gpointer self) { static_cast<GtkShell*>(self)->on_activate(); }), this);
    g_signal_connect(m_application, "command-line",
                     G_CALLBACK(+[](GApplication*, GApplicationCommandLine* line, gpointer self) -> int {
                         return static_cast<GtkShell*>(self)->on_command_line(line);
                     }),
                     this);
    g_signal_connect(m_application, "open",
                     G_CALLBACK(+[](GApplication*, GFile** files, int count, char const*, gpointer self) {
                         std::vector<std::string> urls;
                         for (int i = 0; i < count; ++i) {
                             // g_file_get_uri returns a new string, freed once its text has been
                             // copied.
                             char* uri = g_file_get_uri(files[i]);
                             urls.push_back(lossy(uri));
                             g_free(uri);
                         }
                         on_opened_urls(static_cast<GtkShell*>(self)->app(), urls);
                     }),
                     this);
    g_signal_connect(m_application, "query-end",
                     G_CALLBACK(+[](GtkApplication*, gpointer self) { request_quit(static_cast<GtkShell*>(self)->app()); }),
                     this);
    return {};
}

int GtkShell::run(std::vector<std::string> const& arguments, SetupStep setup) {
    // Kept for on_startup, which runs it from inside g_application_run once the main window
    // exists.
    m_setup = std::move(setup);
    // An empty list is replaced by a program name, so argv[0] exists in both cases.
    std::vector<std::string> owned = arguments.empty() ? std::vector<std::string>{"varelix"} : arguments;
    // Must be known before the loop starts, because on_startup builds the view with this setting.
    m_automation = automation_requested(owned);
    // The pointers lead into `owned`, which must stay unchanged while the application runs. The
    // closing null is not counted: two arguments give three entries and a count of 2.
    std::vector<char*> argv;
    for (auto& argument : owned)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    int status = g_application_run(G_APPLICATION(m_application), static_cast<int>(owned.size()), argv.data());
    // A code given to request_exit wins over the loop's own status.
    return m_exit_code.value_or(status);
}

// GLib emits "startup" in the primary instance only, so a second launch builds no window of its
// own.
void GtkShell::on_startup() {
    install_default_icon();
    WebKitWebContext* web_context = webkit_web_context_get_default();
    // Must precede create_main_window, which loads the main page at its end.
    webkit_web_context_register_uri_scheme(web_context, URI_SCHEME, serve_scheme_request, this, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
    // Secure gives the scheme's pages the standing of HTTPS ones; CORS-enabled lets the scheme be
    // the target of cross-origin requests.
    webkit_security_manager_register_uri_scheme_as_secure(security, URI_SCHEME);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, URI_SCHEME);
    create_main_window();
    // Needs the view, hence after create_main_window.
    if (m_automation)
        allow_automation(web_context, m_main_view);

    // A quit asked by the system goes through the same handshake as the tray's item, so the
    // pages' pending saves are not lost.
    g_unix_signal_add(
        SIGTERM,
        [](gpointer self) -> gboolean {
            // GLib calls this from the main loop and not from the signal context, so ordinary code
            // may run here.
            request_quit(static_cast<GtkShell*>(self)->app());
            // Keeps the source installed, so a later SIGTERM is handled as well.
            return G_SOURCE_CONTINUE;
        },
        this);

    if (!m_setup)
        return;
    // Runs last, so the setup step finds the main window and its view in place.
    auto done = m_setup();
    if (!done)
        log::panic("failed to setup app: error encountered during setup hook: " + done.error());
}

void GtkShell::on_activate() {
    show_main_window();
}

// The first launch's own arguments are queued by the setup step; a second launch's reach
// us here, from the other process, with its working folder.
int GtkShell::on_command_line(void* command_line) {
    auto* line = static_cast<GApplicationCommandLine*>(command_line);
    // Our own launch only needs activating, which shows the window. A remote line comes from a
    // second process, and its arguments go to on_second_instance.
    if (!g_application_command_line_get_is_remote(line)) {
        g_application_activate(G_APPLICATION(m_application));
        return 0;
    }
    int count = 0;
    char** argv = g_application_command_line_get_arguments(line, &count);
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i)
        arguments.push_back(lossy(argv[i]));
    g_strfreev(argv);
    // The folder belongs to the other process, and relative paths in its arguments only make sense
    // against it. A missing folder becomes an empty string.
    on_second_instance(m_app, arguments, lossy(g_application_command_line_get_cwd(line)));
    return 0;
}

WebKitWebView* GtkShell::new_web_view(std::string const& label, bool automated) {
    WebKitUserContentManager* manager = new_invoke_content_manager(m_app, label);
    // The context, the content manager and the automation flag can be set only during
    // construction, so the manager has to exist first. The view is therefore attached to it
    // afterwards.
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", webkit_web_context_get_default(),
                                              "user-content-manager", manager, "is-controlled-by-automation",
                                              automated, nullptr));
    attach_invoke_view(manager, view);
    if (paints_on_processor())
        scroll_areas_on_page_thread(webkit_web_view_get_settings(view));
    // The view keeps its own reference to the manager.
    g_object_unref(manager);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
    // The new view still has its floating reference; the container it is added to takes ownership.
    return view;
}

void GtkShell::hold_to_own_pages(WebKitWebView* view) {
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_own_pages_decide_policy), nullptr);
}

void GtkShell::create_main_window() {
    auto const& config = m_context.main_window;
    m_main_window = gtk_application_window_new(m_application);
    gtk_window_set_title(GTK_WINDOW(m_main_window), config.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(m_main_window), static_cast<int>(config.width),
                                static_cast<int>(config.height));
    GdkGeometry geometry{};
    geometry.min_width = static_cast<int>(config.min_width);
    geometry.min_height = static_cast<int>(config.min_height);
    // The mask names the minimum size alone, so the zeroed remaining fields of the geometry are
    // ignored.
    gtk_window_set_geometry_hints(GTK_WINDOW(m_main_window), nullptr, &geometry, GDK_HINT_MIN_SIZE);
    g_signal_connect(m_main_window, "delete-event", G_CALLBACK(on_main_delete), nullptr);

    m_main_view = new_web_view(MAIN_WINDOW_LABEL, m_automation);
    hold_to_own_pages(m_main_view);
    gtk_container_add(GTK_CONTAINER(m_main_window), GTK_WIDGET(m_main_view));
    // Shows the view inside its window but not the window itself, which stays hidden until
    // show_main_window runs.
    gtk_widget_show(GTK_WIDGET(m_main_view));
    // Without a data folder the zoom shortcuts are left out and the window works without them.
    if (config.zoom_hotkeys_enabled)
        if (auto data = app_data_dir())
            install_page_zoom(m_main_window, m_main_view, *data / "page-zoom");
    // Comes last, so the policy handler, the invoke bridge and the zoom are in place before the
    // page starts.
    webkit_web_view_load_uri(m_main_view, MAIN_PAGE_URI);
}

std::expected<std::filesystem::path, std::string> GtkShell::app_data_dir() const {
    return xdg_app_data_dir(m_context.identifier);
}

void GtkShell::emit(std::string_view event, nlohmann::ordered_json const& payload) {
    log::debug(log::lib, "événement {} envoyé aux pages", event);
    // The script is built on the calling thread, so neither the event's text nor the payload has
    // to outlive the call.
    post_to_main([this, script = emit_script(event, payload)] {
        // Events reach the main view alone; the extra window gets none from here. The null
        // callback means that the script's result and errors are dropped.
        if (m_main_view)
            webkit_web_view_evaluate_javascript(m_main_view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                                nullptr);
    });
}

void GtkShell::request_exit(int code) {
    post_to_main([this, code] {
        // The first code stands: request_exit(3) followed by request_exit(0) still ends with 3.
        if (!m_exit_code)
            m_exit_code = code;
        // Makes g_application_run return, after which run picks up m_exit_code.
        if (m_application)
            g_application_quit(G_APPLICATION(m_application));
    });
}

void GtkShell::show_main_window() {
    post_to_main([this] {
        if (!m_main_window)
            return;
        // Showing undoes the hiding done on close, deiconify undoes a minimise, and present then
        // raises the window and asks for focus.
        gtk_widget_show(m_main_window);
        gtk_window_deiconify(GTK_WINDOW(m_main_window));
        gtk_window_present(GTK_WINDOW(m_main_window));
    });
}

} // namespace varelix::platform
