/*
 * Keeps at most one running watch in a FoldaneWatcher and thins the changes it reports.
 * watch_folder and stop_watch both hold the watcher's lock, so replacing and ending a watch cannot
 * overlap. Each new watch gets its own throttle, which its callback consults with the current time
 * before calling `report`.
 */
#include "foldane/folder_watch.h"

#include "logfile/log.h"

#include <memory>

namespace varelix::foldane {

namespace {

constexpr std::string_view LOG_TARGET = "varelix_desktop_lib::foldane::watcher";

} // namespace

ChangeThrottle::ChangeThrottle(Clock::time_point start)
    // One second back, so the first change is always reported.
    : m_last(start - std::chrono::seconds(1)) {}

void ChangeThrottle::on_change(Clock::time_point now, std::function<void()> const& report) {
    std::lock_guard guard(m_mutex);
    auto elapsed = now > m_last ? now - m_last : Clock::duration::zero();
    if (elapsed < FS_CHANGE_WINDOW)
        return;
    // Only a reported change moves the window: changes at 0, 100 and 260 ms are reported at 0 and
    // 260.
    m_last = now;
    report();
}

std::expected<void, FoldaneError> watch_folder(FoldaneWatcher& watcher, platform::FileServices& services,
                                               std::string const& path, std::function<void()> report) {
    std::lock_guard guard(watcher.lock);
    watcher.active.reset();
    // The callback shares ownership, so the throttle outlives this function; its mutex makes it
    // impossible to copy.
    auto throttle = std::make_shared<ChangeThrottle>();
    auto started = services.watch_folder(
        path, [throttle, report = std::move(report)] { throttle->on_change(ChangeThrottle::Clock::now(), report); });
    if (!started)
        return std::unexpected(
            FoldaneError(FoldaneError::Kind::Internal, "watch start on " + path + ": " + started.error()));
    watcher.active = std::move(*started);
    log::debug(LOG_TARGET, "FoldaneWatcher: watch démarré sur {}", path);
    return {};
}

void stop_watch(FoldaneWatcher& watcher) {
    std::lock_guard guard(watcher.lock);
    if (!watcher.active)
        return;
    watcher.active.reset();
    log::debug(LOG_TARGET, "FoldaneWatcher: stop");
}

} // namespace varelix::foldane
