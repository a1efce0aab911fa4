// What the tray menu and the quick-capture shortcut do. The shell calls these from its
// own event handlers on the main thread; they only talk to the Shell interface.
#pragma once

#include "app/app.h"

#include <string_view>

namespace varelix {

inline constexpr char const* TRAY_ID = "varelix-tray";
inline constexpr char const* TRAY_TOOLTIP = "VARELIX Desktop";
inline constexpr char const* TRAY_ITEM_SHOW = "show";
inline constexpr char const* TRAY_ITEM_SHOW_TEXT = "Afficher VARELIX";
inline constexpr char const* TRAY_ITEM_QUIT = "quit";
inline constexpr char const* TRAY_ITEM_QUIT_TEXT = "Quitter";

inline constexpr char const* QUICK_CAPTURE_SHORTCUT = "CommandOrControl+Alt+Space";
inline constexpr char const* QUICK_CAPTURE_EVENT = "varelix:quick-capture";

enum class KeyState { Pressed, Released };

// "show" brings the main window forward, "quit" starts the quit handshake; any other
// identifier does nothing.
void on_menu_event(App& app, std::string_view item_id);

// The shortcut fired: on a press, the main window comes forward and the pages hear
// "varelix:quick-capture" with the shortcut's text; a release does nothing.
void on_quick_capture(App& app, std::string_view shortcut_text, KeyState state);

} // namespace varelix
