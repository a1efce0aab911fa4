// Watching the folder the explorer shows: one watch at a time, and a leading-edge throttle
// so a burst of changes gives at most one report per window.
#pragma once

#include "foldane/foldane_error.h"
#include "foldane/foldane_watcher.h"
#include "platform/file_services.h"

#include <chrono>
#include <expected>
#include <functional>
#include <mutex>
#include <string>

namespace varelix::foldane {

inline constexpr std::chrono::milliseconds FS_CHANGE_WINDOW{250};

// Lets a change through when at least the window has passed since the last one let
// through; the first change always passes.
class ChangeThrottle {
public:
    using Clock = std::chrono::steady_clock;
    explicit ChangeThrottle(Clock::time_point start = Clock::now());
    // Runs `report` (under the throttle's own lock) when the change at `now` passes.
    void on_change(Clock::time_point now, std::function<void()> const& report);

private:
    std::mutex m_mutex;
    Clock::time_point m_last;
};

// Replaces the current watch (stopped first, whatever the outcome) with one on `path`;
// `report` is called, throttled, on the watch's thread. A refused path leaves no watch:
// Internal "watch start on {path}: {text}".
[[nodiscard]] std::expected<void, FoldaneError> watch_folder(FoldaneWatcher& watcher, platform::FileServices& services,
                                                             std::string const& path, std::function<void()> report);
// Ends the current watch, if any.
void stop_watch(FoldaneWatcher& watcher);

} // namespace varelix::foldane
