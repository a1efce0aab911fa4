// What the program asks of the desktop shell, whichever shell it is: the GTK window on a
// desktop, or the headless double the tests use. Modules talk to this, never to GTK.
#pragma once

#include <nlohmann/json.hpp>

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace varelix::platform {

class Shell {
public:
    virtual ~Shell() = default;

    // The application-data folder of the bundle identifier; an error text when unknown.
    [[nodiscard]] virtual std::expected<std::filesystem::path, std::string> app_data_dir() const = 0;
    // Sends an event to the pages of the main window.
    virtual void emit(std::string_view event, nlohmann::json const& payload) = 0;
    // Ends the application with this exit code once the event loop regains control.
    virtual void request_exit(int code) = 0;
};

// $XDG_DATA_HOME/<identifier>, or ~/.local/share/<identifier> when the variable is unset or
// not absolute; an error when neither the variable nor a home folder is known.
[[nodiscard]] std::expected<std::filesystem::path, std::string> xdg_app_data_dir(std::string_view identifier);

} // namespace varelix::platform
