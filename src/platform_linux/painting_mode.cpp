/*
 * Finds out whether a graphics card is present and sets WebKit up to match. The environment
 * variable carries the decision: choose_painting_mode sets it, paints_on_processor reads it back,
 * so the question makes sense only after the choice. scroll_areas_on_page_thread does not look at
 * the painting mode; its caller decides when it applies.
 */
#include "platform_linux/painting_mode.h"

#include <webkit2/webkit2.h>

#include <cstdlib>
#include <string_view>
#include <system_error>

namespace varelix::platform {

namespace {

constexpr char const* CPU_PAINTING = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";
constexpr std::string_view AREAS_SCROLLED_APART = "AsyncOverflowScrolling";

} // namespace

bool has_graphics_card(std::filesystem::path const& devices) {
    std::error_code ec;
    if (std::filesystem::exists(devices / "nvidiactl", ec))
        return true;
    // With the error code, a missing dri folder ends the loop at once and counts as no card; an
    // entry such as renderD128 counts as one.
    for (std::filesystem::directory_iterator it(devices / "dri", ec), end; !ec && it != end; it.increment(ec))
        if (std::string_view(it->path().filename().native()).starts_with("renderD"))
            return true;
    return false;
}

bool choose_painting_mode() {
    // A variable that is already set, even to 0, is left as it is.
    if (std::getenv(CPU_PAINTING) != nullptr || has_graphics_card("/dev"))
        return false;
    return ::setenv(CPU_PAINTING, "1", 0) == 0;
}

bool paints_on_processor() {
    char const* asked = std::getenv(CPU_PAINTING);
    return asked != nullptr && std::string_view(asked) != "0";
}

bool scroll_areas_on_page_thread(WebKitSettings* settings) {
    WebKitFeatureList* features = webkit_settings_get_all_features();
    bool changed = false;
    for (gsize i = 0; i < webkit_feature_list_get_length(features) && !changed; ++i) {
        WebKitFeature* feature = webkit_feature_list_get(features, i);
        if (webkit_feature_get_identifier(feature) == AREAS_SCROLLED_APART) {
            webkit_settings_set_feature_enabled(settings, feature, FALSE);
            changed = true;
        }
    }
    webkit_feature_list_unref(features);
    return changed;
}

} // namespace varelix::platform
