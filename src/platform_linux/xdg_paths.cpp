// The freedesktop base-directory rule for the application-data folder.
#include "platform/home_folder.h"
#include "platform/shell.h"

#include <cstdlib>

namespace varelix::platform {

std::expected<std::filesystem::path, std::string> xdg_app_data_dir(std::string_view identifier) {
    char const* data_home = std::getenv("XDG_DATA_HOME");
    // Only an absolute path counts: with /data and the identifier app the folder is /data/app,
    // while a relative or empty value falls through to the home folder.
    if (data_home && data_home[0] == '/')
        return std::filesystem::path(data_home) / identifier;
    auto home = home_folder();
    if (!home)
        return std::unexpected(std::string("no home folder and no XDG_DATA_HOME"));
    return *home / ".local" / "share" / identifier;
}

} // namespace varelix::platform
