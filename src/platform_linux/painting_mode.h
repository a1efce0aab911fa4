// Where WebKit paints the pages. With a graphics card it paints through OpenGL. Without
// one, that OpenGL is a software emulation, and painting through it takes longer than
// WebKit's own painting on the processor: a page's first frame took 30 to 40 % longer.
// The compositor runs in both cases; only the painting of its tiles moves.
#pragma once

#include <filesystem>

using WebKitSettings = struct _WebKitSettings;

namespace varelix::platform {

// True when `devices` (normally /dev) holds a graphics card's render node or the
// proprietary NVIDIA driver's control device.
[[nodiscard]] bool has_graphics_card(std::filesystem::path const& devices);

// Asks WebKit to paint on the processor when the machine has no graphics card, unless the
// user chose a painting mode through WEBKIT_SKIA_ENABLE_CPU_RENDERING. Called before any
// other thread runs, since it sets the environment the web processes inherit. Answers
// whether it asked.
bool choose_painting_mode();

// Whether WebKit paints the pages on the processor: asked above, or by the user.
[[nodiscard]] bool paints_on_processor();

// Where pages are painted on the processor, a view's scrolling areas (the grid, a long
// document) scroll on the page's thread: the layers that scroll them apart cost more to
// build and paint there than they save. A grid's first frame took about 40 ms less, and a
// scrolled frame about 12 ms less. Answers whether it changed `settings`; a WebKit that
// does not name that way of scrolling keeps its own.
bool scroll_areas_on_page_thread(WebKitSettings* settings);

} // namespace varelix::platform
