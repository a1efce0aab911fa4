// The file services of a Linux desktop: GIO's freedesktop trash and default-application
// launch (no shell ever sees a path), and inotify for folder watches.
#pragma once

#include "platform/file_services.h"

namespace varelix::platform {

class LinuxFileServices final : public FileServices {
public:
    [[nodiscard]] std::expected<void, std::string> move_to_trash(std::string const& absolute_path) override;
    [[nodiscard]] std::expected<void, std::string> open_with_default_app(std::string const& path) override;
    [[nodiscard]] std::expected<std::unique_ptr<FolderWatch>, std::string> watch_folder(
        std::string const& path, FolderChangeHandler on_change) override;
};

} // namespace varelix::platform
