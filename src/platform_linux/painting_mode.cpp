#include "platform_linux/painting_mode.h"

#include <cstdlib>
#include <string_view>
#include <system_error>

namespace varelix::platform {

namespace {

constexpr char const* CPU_PAINTING = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";

} // namespace

bool has_graphics_card(std::filesystem::path const& devices) {
    std::error_code ec;
    if (std::filesystem::exists(devices / "nvidiactl", ec))
        return true;
    for (std::filesystem::directory_iterator it(devices / "dri", ec), end; !ec && it != end; it.increment(ec))
        if (std::string_view(it->path().filename().native()).starts_with("renderD"))
            return true;
    return false;
}

bool choose_painting_mode() {
    if (std::getenv(CPU_PAINTING) != nullptr || has_graphics_card("/dev"))
        return false;
    return ::setenv(CPU_PAINTING, "1", 0) == 0;
}

} // namespace varelix::platform
