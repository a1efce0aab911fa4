// How the storage commands decide that two folders are the same, or that one lies inside
// the other. Paths come from the user and from the pointer file, so a trailing slash, a
// repeated separator or a symbolic link must never make one folder look like two: the
// folder in use must not be moved into itself, nor cleaned up as a leftover.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace varelix {

// The path's components, lexically: repeated separators, a trailing slash and "." are
// dropped; ".." is kept. "/a//b/./" gives {"/", "a", "b"}.
[[nodiscard]] std::vector<std::string> path_components(std::filesystem::path const& path);

// Equal component by component (lexically, nothing resolved).
[[nodiscard]] bool same_components(std::filesystem::path const& a, std::filesystem::path const& b);
// `inner` strictly below `outer`, component by component.
[[nodiscard]] bool lies_inside(std::filesystem::path const& inner, std::filesystem::path const& outer);

// The canonical form when the path exists; else its canonical parent joined with its last
// component (the canonical parent alone when that component is ".."); else the path as
// given.
[[nodiscard]] std::filesystem::path normalize_for_compare(std::filesystem::path const& path);

// True when the two name one folder by any route: the same components, the same canonical
// path (links resolved), or the same device and inode (bind mounts, hard-linked names).
// An unreadable path only matches lexically.
[[nodiscard]] bool same_location(std::filesystem::path const& a, std::filesystem::path const& b);

} // namespace varelix
