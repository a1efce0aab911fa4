// Lexical components, normalisation and identity of folders (see path_compare.h).
#include "storage/path_compare.h"

#include <algorithm>
#include <system_error>

namespace varelix {

// Decides whether two paths mean the same folder, or one lies below the other, first by text and
// then by asking the file system. Paths are split here into components, which the comparisons use
// instead of raw strings. normalize_for_compare resolves links as far as the path exists, so its
// results suit lies_inside, while same_location goes on to compare file identity.
std::vector<std::string> path_components(std::filesystem::path const& path) {
    std::string const& text = path.native();
    std::vector<std::string> components;
    if (!text.empty() && text.front() == '/')
        components.emplace_back("/");
    size_t start = 0;
    // The bound is inclusive because after a trailing slash start equals the size: "/a/" yields
    // "", "a" and "", and both empty parts are dropped.
    while (start <= text.size()) {
        size_t end = std::min(text.find('/', start), text.size());
        std::string part = text.substr(start, end - start);
        // A leading "." names the current folder and is kept, as a relative path's anchor.
        if (!part.empty() && (part != "." || (components.empty() && start == 0)))
            components.push_back(std::move(part));
        start = end + 1;
    }
    return components;
}

bool same_components(std::filesystem::path const& a, std::filesystem::path const& b) {
    return path_components(a) == path_components(b);
}

bool lies_inside(std::filesystem::path const& inner, std::filesystem::path const& outer) {
    auto inner_parts = path_components(inner);
    auto outer_parts = path_components(outer);
    // The strict size test makes a folder not lie inside itself and keeps std::equal within
    // inner_parts. Whole components are compared, so "/data2" is not inside "/data".
    return inner_parts.size() > outer_parts.size() &&
           std::equal(outer_parts.begin(), outer_parts.end(), inner_parts.begin());
}

std::filesystem::path normalize_for_compare(std::filesystem::path const& path) {
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        auto canonical = std::filesystem::canonical(path, ec);
        if (!ec)
            return canonical;
    }
    // Parent and last component, read from the components so that "/a/b/" has parent "/a".
    auto parts = path_components(path);
    // A lone "/" has no parent to resolve and is returned as given.
    if (parts.size() >= 2 || (parts.size() == 1 && parts.front() != "/")) {
        std::filesystem::path parent;
        for (size_t i = 0; i + 1 < parts.size(); ++i)
            parent /= parts[i];
        // A single relative name such as "data" has no parent component, and canonical would fail
        // on an empty path.
        if (parent.empty())
            return path;
        auto canonical_parent = std::filesystem::canonical(parent, ec);
        if (!ec)
            return parts.back() == ".." ? canonical_parent : canonical_parent / parts.back();
    }
    return path;
}

bool same_location(std::filesystem::path const& a, std::filesystem::path const& b) {
    // Tested first because canonical fails on a missing path, yet two equal spellings must still
    // match.
    if (same_components(a, b))
        return true;
    std::error_code ec;
    auto canonical_a = std::filesystem::canonical(a, ec);
    if (ec)
        return false;
    auto canonical_b = std::filesystem::canonical(b, ec);
    if (ec)
        return false;
    if (same_components(canonical_a, canonical_b))
        return true;
    bool same_inode = std::filesystem::equivalent(canonical_a, canonical_b, ec);
    return !ec && same_inode;
}

} // namespace varelix
