// Tray menu items and the quick-capture shortcut.
#include "lib/desktop_events.h"

#include "lib/quit_handshake.h"

#include <string>

namespace varelix {

// Identifiers are compared exactly. request_quit returns without waiting for the pages, so the
// shell's handler is not held up during the grace period.
void on_menu_event(App& app, std::string_view item_id) {
    if (item_id == TRAY_ITEM_SHOW)
        app.shell->show_main_window();
    else if (item_id == TRAY_ITEM_QUIT)
        request_quit(app);
}

void on_quick_capture(App& app, std::string_view shortcut_text, KeyState state) {
    // Without this test one keystroke would emit the event twice.
    if (state == KeyState::Released)
        return;
    app.shell->show_main_window();
    app.shell->emit(QUICK_CAPTURE_EVENT, std::string(shortcut_text));
}

} // namespace varelix
