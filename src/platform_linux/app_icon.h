// The program's icon, embedded: the default icon of every window and the tray's icon.
#pragma once

#include <span>

namespace varelix::platform {

// PNG bytes, 64 × 64 pixels.
[[nodiscard]] std::span<unsigned char const> app_icon_png();

} // namespace varelix::platform
