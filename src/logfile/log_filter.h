// Filter directives: "info", "off", "varelix_desktop_lib::storage=debug", comma-separated.
// The most specific directive whose target is a prefix of the record's target decides.
#pragma once

#include "logfile/log.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varelix::log {

class LogFilter {
public:
    // What the environment variable's value gives: unset, not UTF-8 or unparsable -> "info";
    // set but empty -> no directive, so no record passes.
    static LogFilter from_environment_value(char const* value);
    // Nothing when any directive does not parse.
    static std::optional<LogFilter> parse(std::string_view text);
    static LogFilter default_info();

    [[nodiscard]] bool enabled(Level level, std::string_view target) const;
    // The most verbose level any directive lets through; nothing when none passes.
    [[nodiscard]] std::optional<Level> max_level() const;

private:
    struct Directive {
        std::string target;          // empty: every target
        std::optional<Level> level;  // nothing: "off"
    };
    std::vector<Directive> m_directives; // longest target first
};

} // namespace varelix::log
