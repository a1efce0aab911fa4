// GtkShell's desktop services: printing a window's page, handing a link to the default
// application, the tray icon with its menu, and the global quick-capture shortcut.
#include "platform_linux/gtk_shell.h"

#include "lib/desktop_events.h"
#include "logfile/log.h"
#include "platform/accelerator.h"
#include "platform_linux/app_icon.h"
#include "platform_linux/main_thread.h"

#include <gtk/gtk.h>
#include <keybinder.h>
#include <libayatana-appindicator/app-indicator.h>
#include <webkit2/webkit2.h>

#include <glib/gstdio.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace varelix::platform {

namespace {

// Implements the shell's printing, link opening, tray and global shortcut on top of GTK, WebKit,
// AppIndicator and Keybinder. Failures the libraries report at once come back as error texts,
// while those of the print dialog are only logged. Printing is handed to the main thread: the
// dialog variant returns immediately, whereas the PDF variant waits on a shared PdfJob until the
// print's signals settle it. Tray clicks and the shortcut run later as callbacks, so what they
// point to has to outlive the call that registered them.
struct ShortcutBinding {
    App* app;
    std::string display_text;
};

// The tray host reads the icon from a file: the embedded icon is written to the user's
// runtime folder (private to the user) each start.
std::expected<std::string, std::string> write_tray_icon(std::string const& identifier) {
    // The result is the folder, not the file: build_tray() passes it as the search path in which
    // the indicator finds TRAY_ID.png by name.
    std::string folder = std::string(g_get_user_runtime_dir()) + "/" + identifier;
    if (g_mkdir_with_parents(folder.c_str(), 0700) != 0)
        return std::unexpected("dossier de l'icône : " + std::string(g_strerror(errno)));
    auto bytes = app_icon_png();
    GError* error = nullptr;
    std::string file = folder + "/" + TRAY_ID + ".png";
    // GLib writes a temporary file and renames it over the old one, so a reader does not meet a
    // half-written icon.
    if (!g_file_set_contents(file.c_str(), reinterpret_cast<char const*>(bytes.data()),
                             static_cast<gssize>(bytes.size()), &error)) {
        std::string text = error->message;
        g_error_free(error);
        return std::unexpected("icône de la zone de notification : " + text);
    }
    return folder;
}

GtkWidget* tray_item(GtkShell* shell, char const* text, char const* item_id) {
    GtkWidget* item = gtk_menu_item_new_with_label(text);
    // The pointer is stored without a copy, so item_id has to live as long as the menu item.
    g_object_set_data(G_OBJECT(item), "varelix-item-id", const_cast<char*>(item_id));
    g_signal_connect(item, "activate", G_CALLBACK(+[](GtkMenuItem* activated, gpointer self) {
                         auto const* id = static_cast<char const*>(g_object_get_data(G_OBJECT(activated), "varelix-item-id"));
                         on_menu_event(static_cast<GtkShell*>(self)->app(), id);
                     }),
                     shell);
    return item;
}

} // namespace

namespace {

// The page's own layout decides the margins: the sheet is printed whole.
GtkPageSetup* a4_without_margins() {
    GtkPageSetup* setup = gtk_page_setup_new();
    GtkPaperSize* a4 = gtk_paper_size_new(GTK_PAPER_NAME_A4);
    gtk_page_setup_set_paper_size(setup, a4);
    gtk_paper_size_free(a4);
    gtk_page_setup_set_top_margin(setup, 0, GTK_UNIT_MM);
    gtk_page_setup_set_bottom_margin(setup, 0, GTK_UNIT_MM);
    gtk_page_setup_set_left_margin(setup, 0, GTK_UNIT_MM);
    gtk_page_setup_set_right_margin(setup, 0, GTK_UNIT_MM);
    return setup;
}

// One print to a file: settled once, by the first of "failed" and "finished".
struct PdfJob {
    std::mutex mutex;
    std::condition_variable settled_cv;
    // No value means the print is still pending, which is what the waiting thread tests.
    std::optional<std::string> outcome; // empty text: written
    void settle(std::string text) {
        std::lock_guard lock(mutex);
        // WebKit emits "finished" after "failed" too. The first text stays, so settle("disk full")
        // followed by settle("") still reports the failure.
        if (!outcome)
            outcome = std::move(text);
        settled_cv.notify_all();
    }
};

// Bounds the wait in print_window_to_pdf(), so a print that emits no signal cannot hold its caller
// forever.
constexpr auto PDF_PRINT_TIMEOUT = std::chrono::minutes(2);

} // namespace

// Success here means that the dialog was scheduled, not that anything was printed. Only the main
// window's label is recognised.
std::expected<void, std::string> GtkShell::print_window(std::string_view label) {
    WebKitWebView* view = label == MAIN_WINDOW_LABEL ? m_main_view : nullptr;
    GtkWidget* window = label == MAIN_WINDOW_LABEL ? m_main_window : nullptr;
    if (!view || !window)
        return std::unexpected(std::string(NOT_A_WINDOW_TEXT));
    WebKitPrintOperation* operation = webkit_print_operation_new(view);
    // The dialog opens on the sheet the page lays out; the user may still change it there.
    GtkPageSetup* setup = a4_without_margins();
    webkit_print_operation_set_page_setup(operation, setup);
    g_object_unref(setup);
    g_signal_connect(operation, "failed", G_CALLBACK(+[](WebKitPrintOperation*, GError* error, gpointer) {
                         log::warn(log::lib, "impression échouée : {}", error ? error->message : "");
                     }),
                     nullptr);
    // The print dialog runs its own loop: started from the main loop, not from inside the
    // page's call, which is answered first.
    post_to_main([operation, window] {
        g_idle_add_full(
            G_PRIORITY_DEFAULT_IDLE,
            [](gpointer data) -> gboolean {
                auto* pair = static_cast<std::pair<WebKitPrintOperation*, GtkWidget*>*>(data);
                webkit_print_operation_run_dialog(pair->first, GTK_WINDOW(pair->second));
                // Drops the reference obtained when the operation was created. The pair itself is
                // deleted by the destroy function once the source is removed.
                g_object_unref(pair->first);
                return G_SOURCE_REMOVE;
            },
            new std::pair<WebKitPrintOperation*, GtkWidget*>(operation, window),
            [](gpointer data) { delete static_cast<std::pair<WebKitPrintOperation*, GtkWidget*>*>(data); });
    });
    return {};
}


// Blocks the caller while the main loop prints. On the main thread this wait would hold up the
// very loop that has to deliver "finished", and would end in the timeout.
std::expected<void, std::string> GtkShell::print_window_to_pdf(std::string_view label, std::filesystem::path const& pdf) {
    WebKitWebView* view = label == MAIN_WINDOW_LABEL ? m_main_view : nullptr;
    if (!view)
        return std::unexpected(std::string(NOT_A_WINDOW_TEXT));
    GError* error = nullptr;
    char* uri = g_filename_to_uri(pdf.c_str(), nullptr, &error);
    if (!uri) {
        std::string text = error ? error->message : "chemin invalide";
        if (error)
            g_error_free(error);
        return std::unexpected(text);
    }
    // Shared between this thread and the signal handlers: if the wait times out first, a late
    // signal still finds a live job to settle.
    auto job = std::make_shared<PdfJob>();
    post_to_main([view, job, uri = std::string(uri)] {
        WebKitPrintOperation* operation = webkit_print_operation_new(view);
        GtkPrintSettings* settings = gtk_print_settings_new();
        // GTK names its file printer in the language of the desktop.
        gtk_print_settings_set_printer(settings, g_dgettext("gtk30", "Print to File"));
        gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
        gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri.c_str());
        webkit_print_operation_set_print_settings(operation, settings);
        g_object_unref(settings);
        GtkPageSetup* setup = a4_without_margins();
        webkit_print_operation_set_page_setup(operation, setup);
        g_object_unref(setup);
        // Both handlers use this one heap-held pointer, but only the "finished" connection has a
        // destroy function. Giving one to "failed" as well would delete it twice.
        auto* holder = new std::shared_ptr<PdfJob>(job);
        g_signal_connect(operation, "failed", G_CALLBACK(+[](WebKitPrintOperation*, GError* failure, gpointer data) {
                             auto text = std::string(failure && failure->message ? failure->message : "impression échouée");
                             log::warn(log::lib, "impression en PDF échouée : {}", text);
                             (*static_cast<std::shared_ptr<PdfJob>*>(data))->settle(text);
                         }),
                         holder);
        g_signal_connect_data(
            operation, "finished", G_CALLBACK(+[](WebKitPrintOperation* finished, gpointer data) {
                (*static_cast<std::shared_ptr<PdfJob>*>(data))->settle("");
                // Balances webkit_print_operation_new(); the operation has to stay alive until
                // this last signal, since printing continues after the posted function returns.
                g_object_unref(finished);
            }),
            holder, [](gpointer data, GClosure*) { delete static_cast<std::shared_ptr<PdfJob>*>(data); },
            GConnectFlags(0));
        // Started last, so that both handlers are connected before a signal can be emitted.
        webkit_print_operation_print(operation);
    });
    // The posted function carries its own std::string copy, so GLib's text can be freed without
    // waiting for the print.
    g_free(uri);
    std::unique_lock lock(job->mutex);
    // The predicate is checked before sleeping, so a job settled before this point is not missed.
    if (!job->settled_cv.wait_for(lock, PDF_PRINT_TIMEOUT, [&] { return job->outcome.has_value(); }))
        return std::unexpected(std::string("l'impression en PDF n'a pas fini à temps"));
    if (!job->outcome->empty())
        return std::unexpected(*job->outcome);
    return {};
}

std::expected<void, std::string> GtkShell::open_with_system(std::string const& uri) {
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) {
        // The message is copied before the error that owns it is freed.
        std::string text = error ? error->message : "échec du lancement";
        if (error)
            g_error_free(error);
        return std::unexpected(text);
    }
    return {};
}

std::expected<void, std::string> GtkShell::build_tray() {
    // Only the presence of a default window icon matters here, so one has to be set before the
    // tray is built; the image itself comes from the embedded bytes. The list is ours to free, its
    // pixbufs are not.
    GList* icons = gtk_window_get_default_icon_list();
    bool has_icon = icons != nullptr;
    g_list_free(icons);
    if (!has_icon)
        return std::unexpected(std::string("missing default window icon"));
    auto icon_folder = write_tray_icon(m_context.identifier);
    if (!icon_folder)
        return std::unexpected(icon_folder.error());

    GtkWidget* menu = gtk_menu_new();
    GtkWidget* show = tray_item(this, TRAY_ITEM_SHOW_TEXT, TRAY_ITEM_SHOW);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), show);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), tray_item(this, TRAY_ITEM_QUIT_TEXT, TRAY_ITEM_QUIT));
    // Menu items are created hidden, so they have to be shown before the menu is handed over.
    gtk_widget_show_all(menu);

    // TRAY_ID serves both as the indicator's identifier and as the icon name looked up in the
    // folder.
    AppIndicator* indicator = app_indicator_new_with_path(TRAY_ID, TRAY_ID, APP_INDICATOR_CATEGORY_APPLICATION_STATUS,
                                                          icon_folder->c_str());
    if (!indicator)
        return std::unexpected(std::string("zone de notification indisponible"));
    app_indicator_set_title(indicator, TRAY_TOOLTIP);
    app_indicator_set_menu(indicator, GTK_MENU(menu));
    // Status-notifier hosts open the menu on a click; the middle click (the host's
    // "secondary activation") shows the window without it.
    app_indicator_set_secondary_activate_target(indicator, show);
    // An indicator starts passive, that is hidden, and is made active once its title and menu are
    // in place.
    app_indicator_set_status(indicator, APP_INDICATOR_STATUS_ACTIVE);
    m_tray = indicator;
    return {};
}

std::expected<void, std::string> GtkShell::register_global_shortcut(std::string_view accelerator) {
    auto parsed = parse_accelerator(accelerator);
    if (!parsed)
        return std::unexpected(parsed.error());
    // Keybinder has to be initialised before its support test and before any binding.
    keybinder_init();
    if (!keybinder_supported())
        return std::unexpected(std::string("raccourcis globaux indisponibles hors d'une session X11"));
    // One binding per accelerator for the life of the process (only one is ever registered).
    static std::vector<std::unique_ptr<ShortcutBinding>> bindings;
    bindings.push_back(std::make_unique<ShortcutBinding>(ShortcutBinding{&m_app, parsed->display_text}));
    bool bound = keybinder_bind(
        parsed->keystring.c_str(),
        [](char const*, void* data) {
            auto* bound_shortcut = static_cast<ShortcutBinding*>(data);
            on_quick_capture(*bound_shortcut->app, bound_shortcut->display_text, KeyState::Pressed);
        },
        bindings.back().get());
    // Binding fails when the key cannot be grabbed, for example because another program already
    // holds it.
    if (!bound)
        return std::unexpected("raccourci déjà pris ou refusé par le serveur X : " + parsed->keystring);
    return {};
}

} // namespace varelix::platform
