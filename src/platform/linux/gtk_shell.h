// The desktop shell on Linux: a GtkApplication with the main window, a WebKitGTK view that
// loads the embedded front end through the "varelix" URI scheme, and the GLib log bridge.
#pragma once

#include "lib/app.h"
#include "platform/shell.h"

#include <functional>
#include <optional>
#include <string>

typedef struct _GtkApplication GtkApplication;
typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;

namespace varelix::platform {

inline constexpr char const* URI_SCHEME = "varelix";
inline constexpr char const* MAIN_PAGE_URI = "varelix://localhost/index.html";

class GtkShell final : public Shell {
public:
    using SetupStep = std::function<std::expected<void, std::string>()>;

    GtkShell(App& app, AppContext const& context);
    ~GtkShell() override;

    // Opens the display; the error text when it cannot.
    [[nodiscard]] std::expected<void, std::string> build();
    // Runs the event loop; returns the process's exit code.
    int run(SetupStep setup);

    [[nodiscard]] std::expected<std::filesystem::path, std::string> app_data_dir() const override;
    void emit(std::string_view event, nlohmann::json const& payload) override;
    void request_exit(int code) override;

    [[nodiscard]] App& app() { return m_app; }
    [[nodiscard]] AppContext const& context() const { return m_context; }
    [[nodiscard]] WebKitWebView* main_view() const { return m_main_view; }

private:
    void on_startup();
    void on_activate();
    void create_main_window();

    App& m_app;
    AppContext const& m_context;
    SetupStep m_setup;
    GtkApplication* m_application = nullptr;
    GtkWidget* m_main_window = nullptr;
    WebKitWebView* m_main_view = nullptr;
    std::optional<int> m_exit_code;
};

// Sends GLib, GTK and WebKit messages into the program's log pipeline.
void install_glib_log_bridge();

} // namespace varelix::platform
