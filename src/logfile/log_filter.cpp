// Parsing and matching of log filter directives.
#include "logfile/log_filter.h"

#include <algorithm>
#include <cctype>

namespace varelix::log {

namespace {

// Turns the text of a filter variable into directives and answers whether a record may pass.
// from_environment_value screens the raw value and calls parse, which splits, checks and sorts the
// directives by target length. enabled relies on that sort: it stops at the first directive that
// matches.
std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// Wraps the level so that parse_level can tell "off" (a ParsedLevel holding nothing) from text
// that is no level (no ParsedLevel).
struct ParsedLevel {
    std::optional<Level> level;
};

std::optional<ParsedLevel> parse_level(std::string_view text) {
    std::string name = lower(text);
    if (name == "error") return ParsedLevel{Level::Error};
    if (name == "warn") return ParsedLevel{Level::Warn};
    if (name == "info") return ParsedLevel{Level::Info};
    if (name == "debug") return ParsedLevel{Level::Debug};
    if (name == "trace") return ParsedLevel{Level::Trace};
    if (name == "off") return ParsedLevel{std::nullopt};
    return std::nullopt;
}

bool valid_target(std::string_view target) {
    if (target.empty())
        return false;
    return std::all_of(target.begin(), target.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '_' || c == ':' || c == '-' || c == '.';
    });
}

bool valid_utf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        // The lead byte gives the number of continuation bytes, and 4 marks a byte that cannot
        // lead. For C3 A9, C3 >> 5 is 6, so one byte must follow, and A9 >> 6 is 2 as required.
        size_t extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xe ? 2 : (c >> 3) == 0x1e ? 3 : 4;
        if (extra == 4 || i + extra >= text.size())
            return false;
        for (size_t k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2)
                return false;
        i += extra + 1;
    }
    return true;
}

} // namespace

LogFilter LogFilter::default_info() {
    LogFilter filter;
    filter.m_directives.push_back({"", Level::Info});
    return filter;
}

std::optional<LogFilter> LogFilter::parse(std::string_view text) {
    LogFilter filter;
    size_t start = 0;
    // After the last item start becomes size + 1, which ends the loop. Empty items are skipped, so
    // "" yields no directive and "info,,off" yields two.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        std::string_view item = text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        start = comma == std::string_view::npos ? text.size() + 1 : comma + 1;
        if (item.empty())
            continue;
        size_t eq = item.find('=');
        if (eq == std::string_view::npos) {
            // A bare word is tried as a level first, then as a target open up to Trace: "debug"
            // sets the level for every target, while "verbose" is taken as a target name. Blanks
            // are not trimmed, so "info, debug" is rejected as a whole.
            if (auto level = parse_level(item)) {
                filter.m_directives.push_back({"", level->level});
            } else if (valid_target(item)) {
                filter.m_directives.push_back({std::string(item), Level::Trace});
            } else {
                return std::nullopt;
            }
            continue;
        }
        std::string_view target = item.substr(0, eq);
        auto level = parse_level(item.substr(eq + 1));
        if (!level || !valid_target(target))
            return std::nullopt;
        filter.m_directives.push_back({std::string(target), level->level});
    }
    // Longest target first, so "info,varelix_desktop_lib::storage=debug" tries the storage
    // directive before the general one. The sort is stable: of two directives with the same
    // target, the one written first decides.
    std::stable_sort(filter.m_directives.begin(), filter.m_directives.end(),
                     [](Directive const& a, Directive const& b) { return a.target.size() > b.target.size(); });
    return filter;
}

LogFilter LogFilter::from_environment_value(char const* value) {
    if (!value)
        return default_info();
    std::string_view text(value);
    if (!valid_utf8(text))
        return default_info();
    auto parsed = parse(text);
    return parsed ? *parsed : default_info();
}

bool LogFilter::enabled(Level level, std::string_view target) const {
    for (auto const& directive : m_directives) {
        // A plain text prefix, not a whole path segment: "varelix_desktop_lib::log" also covers
        // "varelix_desktop_lib::logfile". The empty target matches everything.
        if (!target.starts_with(directive.target))
            continue;
        // The first match is final: an "off" here refuses the record even if a shorter directive
        // would allow it.
        return directive.level && level <= *directive.level;
    }
    return false;
}

std::optional<Level> LogFilter::max_level() const {
    std::optional<Level> most;
    for (auto const& directive : m_directives)
        if (directive.level && (!most || *directive.level > *most))
            most = directive.level;
    return most;
}

} // namespace varelix::log
