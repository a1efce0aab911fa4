// Path text helpers of the index.
#include "foldane/paths.h"

namespace varelix::foldane {

namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

} // namespace

std::string trim_trailing_separators(std::string_view path) {
    while (!path.empty() && is_separator(path.back()))
        path.remove_suffix(1);
    return std::string(path);
}

std::string parent_path(std::string_view path) {
    auto trimmed = trim_trailing_separators(path);
    auto last = trimmed.find_last_of("/\\");
    // Only one separator is dropped here: /d/a/ gives /d, but /d//a gives /d/ with its extra
    // separator kept.
    if (last == std::string::npos || last == 0)
        return {};
    return trimmed.substr(0, last);
}

char path_separator_of(std::string_view path) {
    // The prefix alone decides, not the separators already present: C:/d gives '\', so joining x
    // to it yields C:/d\x.
    return path.size() >= 2 && is_ascii_letter(path[0]) && path[1] == ':' ? '\\' : '/';
}

std::string join_entry_path(std::string_view parent, std::string_view name) {
    auto joined = trim_trailing_separators(parent);
    joined += path_separator_of(parent);
    joined += name;
    return joined;
}

std::string folder_display_name(std::string_view path) {
    auto trimmed = trim_trailing_separators(path);
    auto last = trimmed.find_last_of("/\\");
    return last == std::string::npos ? trimmed : trimmed.substr(last + 1);
}

PathRange paths_below(std::string_view folder) {
    auto base = trim_trailing_separators(folder);
    char separator = path_separator_of(folder);
    // The byte after '/' is '0' and the one after '\' is ']'. For /d/a the range runs from /d/a/
    // up to /d/a0, so /d/a/x is inside and /d/ab outside.
    return {base + separator, base + static_cast<char>(separator + 1)};
}

} // namespace varelix::foldane
