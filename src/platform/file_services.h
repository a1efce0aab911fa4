// What the file explorer asks of the desktop for files: the user's trash, the default
// application of an item, and a watch on one folder. The explorer talks to this; the Linux
// implementation lives in platform_linux, and tests may record what they are asked.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <string>

namespace varelix::platform {

// An active watch. Destroying it ends the event stream and waits for its thread.
class FolderWatch {
public:
    virtual ~FolderWatch() = default;
};

// Called on the watch's own thread, once per change of the folder or of an entry directly
// inside it.
using FolderChangeHandler = std::function<void()>;

class FileServices {
public:
    virtual ~FileServices() = default;

    // Moves one item into the user's trash, from which it can be restored; a symbolic link
    // goes there itself, never its target. The system's text on failure.
    [[nodiscard]] virtual std::expected<void, std::string> move_to_trash(std::string const& absolute_path) = 0;
    // Starts the default application for the item (the file browser for a folder) and
    // returns without waiting for it.
    [[nodiscard]] virtual std::expected<void, std::string> open_with_default_app(std::string const& path) = 0;
    // Watches one folder, not recursively. A path whose status can't be read (links
    // followed) is refused with "No path was found. about [\"{path}\"]".
    [[nodiscard]] virtual std::expected<std::unique_ptr<FolderWatch>, std::string> watch_folder(
        std::string const& path, FolderChangeHandler on_change) = 0;
};

} // namespace varelix::platform
