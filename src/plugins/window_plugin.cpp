// The window services the page may use: opening the audience window of a presentation,
// closing it, and reading the screens to place it. Arguments: create_webview_window
// {options: {label, url, title?, x?, y?, width?, height?, fullscreen?, focus?}} → null once
// the window exists; destroy {label} → null; available_monitors → [Monitor];
// current_monitor → Monitor or null (the calling window's screen).
//
// Only one window can be opened this way: the label "projection" showing our own page with
// a projection fragment. Everything else a web-view window could be given (another page or
// site, a proxy, browser arguments, a data folder, developer tools) is refused, so a page
// cannot turn this service into a browser of its own choosing.
#include "plugins/plugin_handlers.h"

#include "platform/shell.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <regex>

namespace varelix::plugins {

namespace {

constexpr std::string_view PROJECTION_LABEL = "projection";
constexpr std::array<std::string_view, 9> ACCEPTED_OPTIONS = {"label", "url",    "title",      "x",    "y",
                                                              "width", "height", "fullscreen", "focus"};

PluginResult refused(std::string detail) {
    return failed(PluginFailure{PluginError::Window, std::move(detail)});
}

bool is_projection_page(std::string const& url) {
    static std::regex const page("index\\.html#projection=[0-9a-f]{32}");
    return std::regex_match(url, page);
}

std::optional<int> whole_number(nlohmann::json const& object, char const* key) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_number())
        return std::nullopt;
    double value = it->get<double>();
    if (!std::isfinite(value) || value < -100000 || value > 100000)
        return std::nullopt;
    return static_cast<int>(std::lround(value));
}

std::expected<platform::NewWindow, std::string> read_new_window(nlohmann::json const& options) {
    if (!options.is_object())
        return std::unexpected(std::string("options attendues"));
    for (auto const& [key, value] : options.items()) {
        if (std::find(ACCEPTED_OPTIONS.begin(), ACCEPTED_OPTIONS.end(), key) == ACCEPTED_OPTIONS.end())
            return std::unexpected("option refusée : " + key);
    }
    auto text = [&](char const* key) {
        auto it = options.find(key);
        return it != options.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    platform::NewWindow window;
    window.label = text("label");
    if (window.label != PROJECTION_LABEL)
        return std::unexpected("seule la fenêtre « projection » peut être ouverte, pas « " + window.label + " »");
    window.page = text("url");
    if (!is_projection_page(window.page))
        return std::unexpected("page refusée : " + window.page);
    window.title = text("title");
    window.x = whole_number(options, "x");
    window.y = whole_number(options, "y");
    if (window.x.has_value() != window.y.has_value())
        window.x = window.y = std::nullopt;
    window.width = std::clamp(whole_number(options, "width").value_or(1280), 200, 10000);
    window.height = std::clamp(whole_number(options, "height").value_or(720), 150, 10000);
    window.fullscreen = options.value("fullscreen", false) == true;
    window.focus = options.value("focus", true) != false;
    return window;
}

nlohmann::ordered_json monitor_json(platform::Monitor const& monitor) {
    return {{"name", monitor.name},
            {"position", {{"x", monitor.x}, {"y", monitor.y}}},
            {"size", {{"width", monitor.width}, {"height", monitor.height}}},
            {"scaleFactor", monitor.scale_factor}};
}

} // namespace

PluginResult webview_create_webview_window(PluginCall const& call) {
    auto args = call.args();
    auto options = args.optional_value("options");
    if (!options)
        return failed(options.error());
    auto window = read_new_window(options->value_or(nlohmann::json()));
    if (!window)
        return refused(window.error());
    auto created = call.app->shell->create_window(*window);
    if (!created)
        return refused(created.error());
    return nlohmann::ordered_json(nullptr);
}

PluginResult window_destroy(PluginCall const& call) {
    auto label = call.args().optional_text("label");
    if (!label)
        return failed(label.error());
    // The main window and the help window are the program's own to close.
    if (label->value_or("") != PROJECTION_LABEL)
        return refused("fermeture refusée : " + label->value_or(""));
    auto destroyed = call.app->shell->destroy_window(PROJECTION_LABEL);
    if (!destroyed)
        return refused(destroyed.error());
    return nlohmann::ordered_json(nullptr);
}

PluginResult window_available_monitors(PluginCall const& call) {
    auto monitors = call.app->shell->monitors();
    if (!monitors)
        return refused(monitors.error());
    auto list = nlohmann::ordered_json::array();
    for (auto const& monitor : *monitors)
        list.push_back(monitor_json(monitor));
    return list;
}

PluginResult window_current_monitor(PluginCall const& call) {
    auto monitor = call.app->shell->monitor_of(call.window_label);
    if (!monitor)
        return refused(monitor.error());
    return *monitor ? monitor_json(**monitor) : nlohmann::ordered_json(nullptr);
}

} // namespace varelix::plugins
