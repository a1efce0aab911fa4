// The way of scrolling chosen for views painted on the processor, on this WebKit's settings.
#include "platform_linux/painting_mode.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <optional>
#include <string_view>

namespace varelix::platform {
namespace {

// Whether `settings` scroll the scrolling areas apart from the page's thread; nullopt when
// this WebKit has no such feature.
std::optional<bool> areas_scrolled_apart(WebKitSettings* settings) {
    WebKitFeatureList* features = webkit_settings_get_all_features();
    std::optional<bool> enabled;
    for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
        WebKitFeature* feature = webkit_feature_list_get(features, i);
        if (std::string_view(webkit_feature_get_identifier(feature)) == "AsyncOverflowScrolling")
            enabled = webkit_settings_get_feature_enabled(settings, feature);
    }
    webkit_feature_list_unref(features);
    return enabled;
}

TEST(PaintingMode, ScrollingAreasMoveToThePageThreadByTheNameThisWebKitGivesThem) {
    if (!gtk_init_check(nullptr, nullptr))
        GTEST_SKIP() << "no display";
    WebKitSettings* settings = webkit_settings_new();
    ASSERT_EQ(areas_scrolled_apart(settings), true);
    EXPECT_TRUE(scroll_areas_on_page_thread(settings));
    EXPECT_EQ(areas_scrolled_apart(settings), false);
    g_object_unref(settings);
}

} // namespace
} // namespace varelix::platform
