// GtkShell: application, main window and the custom scheme that serves the front end.
#include "platform/linux/gtk_shell.h"

#include "context/asset_resolver.h"
#include "logfile/log.h"
#include "logfile/logging.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace varelix::platform {

namespace {

// Drives the GTK application and answers the web view's requests on the custom scheme. build() has
// to succeed before run(), because run() uses the application object made there. The loop then
// fires startup, which runs the stored setup step, and activate, which creates the window on first
// use and presents it. Loading the main page sends its requests back through the scheme handler,
// which reads assets from the shell's context. request_exit() leaves its code in m_exit_code,
// where run() picks it up once the loop ends.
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
    // GBytes wraps this buffer without copying it, so the string moves to the heap and is deleted
    // by the free function when the last reference to the bytes goes, which may be long after this
    // handler returns.
    auto* body = new std::string(std::move(asset->body));
    GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                               [](gpointer data) { delete static_cast<std::string*>(data); }, body);
    gsize size = g_bytes_get_size(bytes);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    g_bytes_unref(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
    webkit_uri_scheme_response_set_content_type(response, asset->mime_type.c_str());
    // The response takes ownership of the headers when they are set, so they are not released
    // here, unlike the response and the stream.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    if (asset->content_security_policy)
        soup_message_headers_append(headers, "Content-Security-Policy", asset->content_security_policy->c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    if (event == WEBKIT_LOAD_FINISHED)
        log::debug(log::lib, "page chargée : {}", webkit_web_view_get_uri(view));
}

} // namespace

GtkShell::GtkShell(App& app, AppContext const& context) : m_app(app), m_context(context) {}

GtkShell::~GtkShell() {
    if (m_application)
        g_object_unref(m_application);
}

std::expected<void, std::string> GtkShell::build() {
    // gtk_init_check reports a missing display by returning false, where gtk_init would end the
    // process before an error could be returned.
    if (!gtk_init_check(nullptr, nullptr))
        return std::unexpected(std::string("impossible d'ouvrir l'affichage"));
    m_application = gtk_application_new(m_context.identifier.c_str(), G_APPLICATION_DEFAULT_FLAGS);
    g_signal_connect(m_application, "startup",
                     G_CALLBACK(+[](GApplication*, gpointer self) { static_cast<GtkShell*>(self)->on_startup(); }), this);
    g_signal_connect(m_application, "activate",
                     G_CALLBACK(+[](GApplication*, gpointer self) { static_cast<GtkShell*>(self)->on_activate(); }), this);
    return {};
}

int GtkShell::run(SetupStep setup) {
    m_setup = std::move(setup);
    // GApplication gets a fixed argument list holding just a program name, so the process's real
    // arguments are not parsed by GTK.
    char program[] = "varelix";
    char* argv[] = {program, nullptr};
    int status = g_application_run(G_APPLICATION(m_application), 1, argv);
    // A code given to request_exit() wins over the loop's own status: after request_exit(3) this
    // returns 3 even if the loop ended with 0.
    return m_exit_code.value_or(status);
}

void GtkShell::on_startup() {
    if (!m_setup)
        return;
    auto done = m_setup();
    if (!done)
        log::panic("failed to setup app: error encountered during setup hook: " + done.error());
}

// Activation can arrive more than once, for instance when a second launch is forwarded to the
// running instance; the existing window is then brought forward instead of a new one being made.
void GtkShell::on_activate() {
    if (!m_main_window)
        create_main_window();
    gtk_window_present(GTK_WINDOW(m_main_window));
}

void GtkShell::create_main_window() {
    WebKitWebContext* web_context = webkit_web_context_get_default();
    // The scheme is registered before the view loads its first page, as that load already depends
    // on the handler.
    webkit_web_context_register_uri_scheme(web_context, URI_SCHEME, serve_scheme_request, this, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
    webkit_security_manager_register_uri_scheme_as_secure(security, URI_SCHEME);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, URI_SCHEME);

    auto const& config = m_context.main_window;
    m_main_window = gtk_application_window_new(m_application);
    gtk_window_set_title(GTK_WINDOW(m_main_window), config.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(m_main_window), static_cast<int>(config.width),
                                static_cast<int>(config.height));
    // Only the minimum size is flagged as set, so GTK ignores the other, zeroed fields.
    GdkGeometry geometry{};
    geometry.min_width = static_cast<int>(config.min_width);
    geometry.min_height = static_cast<int>(config.min_height);
    gtk_window_set_geometry_hints(GTK_WINDOW(m_main_window), nullptr, &geometry, GDK_HINT_MIN_SIZE);

    m_main_view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(web_context));
    g_signal_connect(m_main_view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
    gtk_container_add(GTK_CONTAINER(m_main_window), GTK_WIDGET(m_main_view));
    webkit_web_view_load_uri(m_main_view, MAIN_PAGE_URI);
    gtk_widget_show_all(m_main_window);
}

std::expected<std::filesystem::path, std::string> GtkShell::app_data_dir() const {
    return xdg_app_data_dir(m_context.identifier);
}

void GtkShell::emit(std::string_view, nlohmann::json const&) {
    // FIXME: events reach the pages with the command bridge.
}

void GtkShell::request_exit(int code) {
    m_exit_code = code;
    if (m_application)
        g_application_quit(G_APPLICATION(m_application));
}

} // namespace varelix::platform
