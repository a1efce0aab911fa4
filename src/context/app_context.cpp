// Assembly of the application context from constants.
#include "context/app_context.h"

#include "logfile/logging.h"

#include <charconv>
#include <cstdlib>

namespace varelix {

namespace {

// The program's own icon, drawn rather than stored: a violet square with a lighter "V".
WindowIcon draw_window_icon() {
    WindowIcon icon;
    // Rows follow one another from the top, with four bytes per pixel in the order red, green,
    // blue, alpha.
    icon.rgba.resize(32 * 32 * 4);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // Halving y moves each arm one column every two rows. The centres are columns 7 and 24
            // at y = 6, 15 and 16 at y = 22, and 17 and 14 at y = 26, where the arms have crossed
            // and form the tip.
            int left = y / 2 + 4, right = 27 - y / 2;
            // A distance of at most 1 from the centre makes each arm three pixels wide.
            bool stroke = y >= 6 && y <= 26 && (std::abs(x - left) <= 1 || std::abs(x - right) <= 1);
            uint8_t* pixel = &icon.rgba[static_cast<size_t>((y * 32 + x) * 4)];
            pixel[0] = stroke ? 0xf2 : 0x4b;
            pixel[1] = stroke ? 0xee : 0x2e;
            pixel[2] = stroke ? 0xff : 0x83;
            pixel[3] = 0xff;
        }
    }
    return icon;
}

} // namespace

std::optional<SemanticVersion> parse_semantic_version(std::string_view text) {
    SemanticVersion version;
    // Pointers to the three fields let one loop fill them in reading order.
    uint64_t* parts[] = {&version.major, &version.minor, &version.patch};
    char const* at = text.data();
    char const* end = text.data() + text.size();
    for (int i = 0; i < 3; ++i) {
        auto [next, error] = std::from_chars(at, end, *parts[i]);
        // A part without digits or too large for 64 bits is refused, and so is a leading zero:
        // "0.1.2" passes, "01.2.3" does not.
        if (error != std::errc() || next == at || (next - at > 1 && *at == '0'))
            return std::nullopt;
        at = next;
        if (i < 2) {
            if (at == end || *at != '.')
                return std::nullopt;
            ++at;
        }
    }
    // Anything after the third number is refused, so "1.0.2-beta" yields nothing.
    if (at != end)
        return std::nullopt;
    return version;
}

AppContext generate_context(FrontendAssets assets) {
    AppContext context;
    context.product_name = PRODUCT_NAME;
    context.version = APP_VERSION;
    context.identifier = APP_IDENTIFIER;
    context.main_window = WindowConfig{
        .label = "main",
        .url = "index.html",
        .title = std::string(PRODUCT_NAME),
        .width = 1200,
        .height = 800,
        .min_width = 800,
        .min_height = 600,
        .drag_drop_enabled = false,
        .zoom_hotkeys_enabled = true,
    };
    context.content_security_policy = CONTENT_SECURITY_POLICY;
    context.dev_url = "http://localhost:1420/";
    context.frontend_dist = "../dist";
    context.updater = UpdaterConfig{{std::string(UPDATE_ENDPOINT)}, std::string(UPDATER_PUBLIC_KEY), "passive"};
    auto version = parse_semantic_version(APP_VERSION);
    // The text is a constant of the program, so a failure here is a programming mistake; going on
    // would dereference an empty optional below.
    if (!version)
        log::panic("the package version does not parse");
    context.package = PackageInfo{std::string(PRODUCT_NAME), *version, "VARELIX <dev@varelix.app>",
                                  "VARELIX — suite bureautique souveraine européenne", "varelix-desktop"};
    context.default_window_icon = draw_window_icon();
    context.permissions = build_permission_table();
    context.assets = assets;
    return context;
}

} // namespace varelix
