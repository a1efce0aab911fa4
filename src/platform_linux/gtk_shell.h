// The desktop shell on Linux: a GtkApplication (one instance per user session; a second
// launch hands its arguments and working folder to the first over D-Bus), the main window
// the help window and the audience window of a presentation, each a WebKitGTK view that loads the embedded front end through the
// "varelix" URI scheme and reaches the commands through the invoke bridge; the tray icon,
// the global quick-capture shortcut, and SIGTERM and the end of the session routed through
// the quit handshake. Started with --automation (tests only), the main window follows a
// WebDriver session (automation.h).
#pragma once

#include "app/app.h"
#include "platform/shell.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

typedef struct _GtkApplication GtkApplication;
typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;

namespace varelix::platform {

inline constexpr char const* URI_SCHEME = "varelix";
inline constexpr char const* MAIN_PAGE_URI = "varelix://localhost/index.html";
inline constexpr char const* MAIN_WINDOW_LABEL = "main";

class GtkShell final : public Shell {
public:
    using SetupStep = std::function<std::expected<void, std::string>()>;

    GtkShell(App& app, AppContext const& context);
    ~GtkShell() override;

    // Opens the display; the error text when it cannot.
    [[nodiscard]] std::expected<void, std::string> build();
    // Runs the event loop with the process's arguments (program path first); returns the
    // process's exit code. In a second launch it returns once the first instance took the
    // arguments.
    int run(std::vector<std::string> const& arguments, SetupStep setup);

    [[nodiscard]] std::expected<std::filesystem::path, std::string> app_data_dir() const override;
    void emit(std::string_view event, nlohmann::ordered_json const& payload) override;
    void request_exit(int code) override;
    void show_main_window() override;
    [[nodiscard]] std::expected<void, std::string> print_window(std::string_view label) override;
    [[nodiscard]] std::expected<void, std::string> print_window_to_pdf(std::string_view label,
                                                                       std::filesystem::path const& pdf) override;
    [[nodiscard]] std::expected<void, std::string> open_with_system(std::string const& uri) override;
    [[nodiscard]] std::expected<void, std::string> open_help_window(std::string const& page_path,
                                                                    std::optional<std::string> const& anchor) override;
    [[nodiscard]] std::expected<void, std::string> create_window(NewWindow const& window) override;
    [[nodiscard]] std::expected<void, std::string> destroy_window(std::string_view label) override;
    [[nodiscard]] std::expected<std::vector<Monitor>, std::string> monitors() override;
    [[nodiscard]] std::expected<std::optional<Monitor>, std::string> monitor_of(std::string_view label) override;
    [[nodiscard]] std::expected<void, std::string> build_tray() override;
    [[nodiscard]] std::expected<void, std::string> register_global_shortcut(std::string_view accelerator) override;

    [[nodiscard]] App& app() { return m_app; }
    [[nodiscard]] AppContext const& context() const { return m_context; }
    [[nodiscard]] WebKitWebView* main_view() const { return m_main_view; }
    // Called when the user closed the help window.
    void forget_help_window();
    // Called when the second window went, whoever closed it.
    void forget_extra_window();

private:
    void on_startup();
    void on_activate();
    int on_command_line(void* command_line);
    void create_main_window();
    [[nodiscard]] std::expected<void, std::string> show_help_page(std::string const& url, std::string_view title);
    // A view `automated` is one a WebDriver session may drive (see automation.h).
    [[nodiscard]] WebKitWebView* new_web_view(std::string const& label, bool automated = false);
    // Keeps the view on our own origin and lets it open no window of its own.
    void hold_to_own_pages(WebKitWebView* view);
    void open_extra_window(NewWindow const& window); // main thread
    void close_extra_window();                       // main thread

    App& m_app;
    AppContext const& m_context;
    SetupStep m_setup;
    GtkApplication* m_application = nullptr;
    GtkWidget* m_main_window = nullptr;
    WebKitWebView* m_main_view = nullptr;
    GtkWidget* m_help_window = nullptr; // alive from its creation until the user closes it
    WebKitWebView* m_help_view = nullptr;
    GtkWidget* m_extra_window = nullptr; // the presentation's audience window, when open
    std::string m_extra_label;
    void* m_tray = nullptr;             // the AppIndicator, alive as long as the shell
    std::optional<int> m_exit_code;     // main thread only
    bool m_automation = false;          // started for automated tests (--automation)
};

// Sends GLib, GTK and WebKit messages into the program's log pipeline.
void install_glib_log_bridge();

} // namespace varelix::platform
