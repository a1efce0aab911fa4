// Where WebKit paints the pages. With a graphics card it paints through OpenGL. Without
// one, that OpenGL is a software emulation, and painting through it takes longer than
// WebKit's own painting on the processor: a page's first frame took 30 to 40 % longer.
// The compositor runs in both cases; only the painting of its tiles moves.
#pragma once

#include <filesystem>

namespace varelix::platform {

// True when `devices` (normally /dev) holds a graphics card's render node or the
// proprietary NVIDIA driver's control device.
[[nodiscard]] bool has_graphics_card(std::filesystem::path const& devices);

// Asks WebKit to paint on the processor when the machine has no graphics card, unless the
// user chose a painting mode through WEBKIT_SKIA_ENABLE_CPU_RENDERING. Called before any
// other thread runs, since it sets the environment the web processes inherit. Answers
// whether it asked.
bool choose_painting_mode();

} // namespace varelix::platform
