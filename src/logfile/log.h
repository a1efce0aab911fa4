// The logging pipeline every part of the program reports through: records with a level, a
// target (the writer's module path) and a message, filtered by the directives of the
// VARELIX_LOG environment variable, written to standard error and to the log file.
#pragma once

#include <fmt/format.h>

#include <string_view>

namespace varelix::log {

// Ordered from the most severe to the most verbose.
enum class Level { Error = 1, Warn, Info, Debug, Trace };

// Targets of the program's own records.
inline constexpr std::string_view lib = "varelix_desktop_lib";
inline constexpr std::string_view logfile_target = "varelix_desktop_lib::logfile";
inline constexpr std::string_view storage_target = "varelix_desktop_lib::storage";

[[nodiscard]] bool enabled(Level level, std::string_view target);
// Formats one record and hands it to the writer when the filter lets it through.
void record(Level level, std::string_view target, std::string_view message);

template <typename... Args>
void error(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
    if (enabled(Level::Error, target))
        record(Level::Error, target, fmt::format(format, std::forward<Args>(args)...));
}
template <typename... Args>
void warn(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
    if (enabled(Level::Warn, target))
        record(Level::Warn, target, fmt::format(format, std::forward<Args>(args)...));
}
template <typename... Args>
void info(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
    if (enabled(Level::Info, target))
        record(Level::Info, target, fmt::format(format, std::forward<Args>(args)...));
}
template <typename... Args>
void debug(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
    if (enabled(Level::Debug, target))
        record(Level::Debug, target, fmt::format(format, std::forward<Args>(args)...));
}
template <typename... Args>
void trace(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
    if (enabled(Level::Trace, target))
        record(Level::Trace, target, fmt::format(format, std::forward<Args>(args)...));
}

} // namespace varelix::log
