// Path texts as the index stores them. Both '/' and '\' count as separators, whatever the
// platform, because the index may hold paths written on either kind of system. Every
// function here is pure text work; nothing looks at the disk.
#pragma once

#include <string>
#include <string_view>

namespace varelix::foldane {

// Every '/' and '\' at the end removed; "/" gives the empty text.
[[nodiscard]] std::string trim_trailing_separators(std::string_view path);
// The text before the last separator once trailing ones are trimmed; empty when there is
// none or when it is the first character (/a gives "", C:\x gives C:).
[[nodiscard]] std::string parent_path(std::string_view path);
// '\' for a text that begins with an ASCII letter and a colon, else '/'.
[[nodiscard]] char path_separator_of(std::string_view path);
// The parent trimmed, its separator, then the name: "/" and "a" give "/a".
[[nodiscard]] std::string join_entry_path(std::string_view parent, std::string_view name);
// The last component once trailing separators are trimmed; "/" gives "".
[[nodiscard]] std::string folder_display_name(std::string_view path);

// Every path strictly below a folder, as a half-open byte range [lower, upper): lower is the
// folder trimmed plus its separator, upper the same with that separator's next byte. Byte
// order is SQLite's BINARY collation, so the range is exact (letter case, '%', '_' and '@'
// all literal) and an index on the path column serves it. The folder itself, stored with or
// without its trailing separator, lies outside; so does a sibling such as /d/ab beside /d/a.
struct PathRange {
    std::string lower;
    std::string upper;
};
[[nodiscard]] PathRange paths_below(std::string_view folder);

} // namespace varelix::foldane
