// What the program asks of the desktop shell, whichever shell it is: the GTK window on a
// desktop, or the headless double the tests use. Modules talk to this, never to GTK.
// Window services have defaults so that a shell without a desktop (tests, the harness)
// only overrides what it has; the GTK shell overrides them all.
#pragma once

#include "platform/file_scope.h"

#include <nlohmann/json.hpp>

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varelix::platform {

// The text of a call that needs a window but came from a web view that is not a window's.
inline constexpr std::string_view NOT_A_WINDOW_TEXT = "la vue web appelante n'appartient à aucune fenêtre";

// A screen of the desktop, in physical pixels.
struct Monitor {
    std::string name;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    double scale_factor = 1.0;
};

// A second window of our own pages, already checked by the window service.
struct NewWindow {
    std::string label;
    std::string page; // our own page and fragment, relative to the origin ("index.html#...")
    std::string title;
    std::optional<int> x; // logical pixels, with y
    std::optional<int> y;
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool focus = true;
};

inline constexpr std::string_view NO_WINDOWS_TEXT = "pas de fenêtre supplémentaire sans bureau";

class Shell {
public:
    virtual ~Shell() = default;

    // The application-data folder of the bundle identifier; an error text when unknown.
    [[nodiscard]] virtual std::expected<std::filesystem::path, std::string> app_data_dir() const = 0;
    // Sends an event to the pages of the main window. Callable from any thread.
    virtual void emit(std::string_view event, nlohmann::ordered_json const& payload) = 0;
    // Ends the application with this exit code once the event loop regains control.
    // Callable from any thread.
    virtual void request_exit(int code) = 0;

    // Show, unminimise and focus the window "main"; nothing when it does not exist.
    // Callable from any thread.
    virtual void show_main_window() {}
    // Prints the page of the window whose web view has this label.
    [[nodiscard]] virtual std::expected<void, std::string> print_window(std::string_view label) {
        (void)label;
        return std::unexpected(std::string(NOT_A_WINDOW_TEXT));
    }
    // Prints the page of that window into a PDF file, on A4 pages whose margins the page lays
    // out itself, without a dialog; returns once the file is written. Never called on the
    // main thread, which does the printing.
    [[nodiscard]] virtual std::expected<void, std::string> print_window_to_pdf(std::string_view label,
                                                                               std::filesystem::path const& pdf) {
        (void)label;
        (void)pdf;
        return std::unexpected(std::string(NOT_A_WINDOW_TEXT));
    }
    // Hands a URI to the desktop's default application, without waiting for it; the
    // system's error text when nothing could be started.
    [[nodiscard]] virtual std::expected<void, std::string> open_with_system(std::string const& uri) {
        (void)uri;
        return std::unexpected(std::string("aucune application par défaut sans bureau"));
    }
    // Opens (or reuses and brings forward) the help window on an address of the embedded
    // help pages. Callable from any thread; waits for the main thread's answer.
    [[nodiscard]] virtual std::expected<void, std::string> open_help_window(std::string const& page_path,
                                                                            std::optional<std::string> const& anchor) {
        (void)page_path;
        (void)anchor;
        return std::unexpected(std::string("pas de fenêtre d'aide sans bureau"));
    }
    // Opens a second window of our own pages, replacing none: the caller destroys an older
    // window of the same label first. Callable from any thread; waits for the main thread.
    [[nodiscard]] virtual std::expected<void, std::string> create_window(NewWindow const& window) {
        (void)window;
        return std::unexpected(std::string(NO_WINDOWS_TEXT));
    }
    // Closes the window opened under this label; nothing when there is none.
    [[nodiscard]] virtual std::expected<void, std::string> destroy_window(std::string_view label) {
        (void)label;
        return std::unexpected(std::string(NO_WINDOWS_TEXT));
    }
    // The desktop's screens, and the one showing the window of this label (none when unknown).
    [[nodiscard]] virtual std::expected<std::vector<Monitor>, std::string> monitors() {
        return std::unexpected(std::string(NO_WINDOWS_TEXT));
    }
    [[nodiscard]] virtual std::expected<std::optional<Monitor>, std::string> monitor_of(std::string_view label) {
        (void)label;
        return std::unexpected(std::string(NO_WINDOWS_TEXT));
    }
    // The tray icon with its menu. A shell without a desktop has none and succeeds.
    [[nodiscard]] virtual std::expected<void, std::string> build_tray() { return {}; }
    // Registers a global shortcut ("CommandOrControl+Alt+Space"); a shell without a
    // desktop has no global keyboard and succeeds.
    [[nodiscard]] virtual std::expected<void, std::string> register_global_shortcut(std::string_view accelerator) {
        (void)accelerator;
        return {};
    }

    // The files that page scripts may read, granted one by one at run time.
    [[nodiscard]] FileScope& file_scope() { return m_file_scope; }

private:
    FileScope m_file_scope;
};

// $XDG_DATA_HOME/<identifier>, or ~/.local/share/<identifier> when the variable is unset or
// not absolute; an error when neither the variable nor a home folder is known.
[[nodiscard]] std::expected<std::filesystem::path, std::string> xdg_app_data_dir(std::string_view identifier);

} // namespace varelix::platform
