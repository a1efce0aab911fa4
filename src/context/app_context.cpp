// Assembly of the application context from constants.
#include "context/app_context.h"

namespace varelix {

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
    context.assets = assets;
    return context;
}

} // namespace varelix
