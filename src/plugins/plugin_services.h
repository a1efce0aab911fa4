// What the shell services need of the desktop, as interfaces: native dialogs, system
// notifications and restarting the process. The GTK implementations live in
// platform_linux/; the headless notifier below records what was raised, for tests and for
// the harness. A service left empty answers "service non disponible sur cette plateforme".
#pragma once

#include "app/app.h"
#include "plugins/updater.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varelix::plugins {

struct FileFilter {
    std::string name;
    std::vector<std::string> extensions; // without the dot; "*" for any
};

struct OpenDialogOptions {
    std::string title;
    std::optional<std::string> default_path;
    std::vector<FileFilter> filters;
    bool multiple = false;
    bool directory = false;
};

struct SaveDialogOptions {
    std::string title;
    std::optional<std::string> default_path;
    std::vector<FileFilter> filters;
};

enum class MessageKind { Info, Warning, Error };

struct MessageOptions {
    std::string message;
    std::string title;
    MessageKind kind = MessageKind::Info;
    std::optional<std::string> ok_label;
};

// Dialogs answer through their callback, once, possibly later and from the main thread;
// an empty list (or nothing) means the user cancelled.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    using PathsDone = std::function<void(std::expected<std::vector<std::string>, std::string>)>;
    using DoneVoid = std::function<void(std::expected<void, std::string>)>;
    virtual void open(std::string_view window_label, OpenDialogOptions options, PathsDone done) = 0;
    virtual void save(std::string_view window_label, SaveDialogOptions options, PathsDone done) = 0;
    virtual void message(std::string_view window_label, MessageOptions options, DoneVoid done) = 0;
};

struct Notification {
    std::string title;
    std::string body;
    std::string icon;
};

class Notifier {
public:
    virtual ~Notifier() = default;
    // Blocks until the notification server took it (or refused); any thread.
    [[nodiscard]] virtual std::expected<void, std::string> notify(Notification const& notification) = 0;
};

// Keeps every notification in memory instead of showing it.
class HeadlessNotifier final : public Notifier {
public:
    [[nodiscard]] std::expected<void, std::string> notify(Notification const& notification) override;
    [[nodiscard]] std::vector<Notification> raised() const;

private:
    mutable std::mutex m_mutex;
    std::vector<Notification> m_raised;
};

class ProcessControl {
public:
    virtual ~ProcessControl() = default;
    // Starts the program anew in place of this process; returns only on failure.
    [[nodiscard]] virtual std::expected<void, std::string> restart() = 0;
};

// The pages' event subscriptions: events reach pages through the shell's emit channel
// whatever is registered here; the ids let a page's unlisten name what it listened to.
class EventListeners {
public:
    // The new listener's id; an invalid event name is refused.
    [[nodiscard]] std::expected<std::uint32_t, std::string> listen(std::string_view window_label,
                                                                   std::string_view event);
    // Removing an id that is not (or no longer) registered is a no-op.
    void unlisten(std::string_view window_label, std::string_view event, std::uint32_t id);
    [[nodiscard]] std::size_t count(std::string_view window_label, std::string_view event) const;

private:
    mutable std::mutex m_mutex;
    std::uint32_t m_next_id = 1;
    std::map<std::pair<std::string, std::string>, std::vector<std::uint32_t>> m_listeners;
};

// Event names pages may use: letters, digits, "-", "/", ":" and "_".
[[nodiscard]] bool is_valid_event_name(std::string_view event);

// The managed state of the shell services.
struct PluginServices {
    std::shared_ptr<Dialogs> dialogs;        // none without a desktop
    std::shared_ptr<Notifier> notifier;      // never null once installed
    std::shared_ptr<ProcessControl> process; // none without a real process to restart
    std::shared_ptr<Updater> updater;        // never null once installed
    std::shared_ptr<EventListeners> events = std::make_shared<EventListeners>();
};

// Headless services for `app`: the in-memory notifier, no dialogs, no restart, and the
// updater of the application context aimed at the running executable.
[[nodiscard]] PluginServices headless_plugin_services(App const& app);
// The updater settings of the context for the running executable.
[[nodiscard]] UpdaterSettings updater_settings_of(AppContext const& context);

// Registers `services` unless some are registered already; returns the registered ones.
std::shared_ptr<PluginServices> install_plugin_services(App& app, PluginServices services);
// The registered services, or the headless ones registered on first need.
[[nodiscard]] std::shared_ptr<PluginServices> ensure_plugin_services(App& app);

} // namespace varelix::plugins
