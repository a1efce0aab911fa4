// Portable-mode detection. Paths are taken component by component: an executable directly
// inside a top-level folder is never portable, and inside a bundle (…/X.app/Contents/MacOS/x)
// the folder is looked for beside the bundle, not beside the executable.
#include "lib/portable_mode.h"

#include <system_error>

namespace varelix {

namespace {
std::optional<std::filesystem::path> parent_of(std::filesystem::path const& path) {
    if (!path.has_relative_path())
        return std::nullopt; // the root has no parent
    auto parent = path.parent_path();
    if (parent.empty() || parent == path)
        return std::nullopt;
    return parent;
}
} // namespace

PortableMode detect_portable_mode(std::filesystem::path const& executable) {
    auto a = parent_of(executable);
    if (!a) return {};
    auto b = parent_of(*a);
    if (!b) return {};
    auto c = parent_of(*b);
    if (!c) return {};
    std::filesystem::path base = *a;
    if (c->extension() == ".app") {
        auto holder = parent_of(*c);
        if (!holder) return {};
        base = *holder;
    }
    auto candidate = base / PORTABLE_FOLDER_NAME;
    std::error_code ec;
    if (std::filesystem::is_directory(candidate, ec))
        return PortableMode{candidate};
    return {};
}

PortableMode detect_portable_mode() {
    std::error_code ec;
    auto executable = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return {};
    return detect_portable_mode(executable);
}

} // namespace varelix
