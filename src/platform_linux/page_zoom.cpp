/*
 * Turns key presses into zoom changes and carries the level from one start to the next.
 * install_page_zoom applies the stored level, then hooks the window's key presses. A press that
 * maps to a ZoomKey moves the view from its present level to the next one, and the result goes to
 * the view first and the file second. The view itself holds the current level, so no second copy
 * here can fall out of step with it.
 */
#include "platform_linux/page_zoom.h"

#include "core/atomic_write.h"
#include "logfile/log.h"
#include "logfile/logging.h"

#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <ranges>
#include <sstream>

namespace varelix::platform {

namespace {

// Two levels closer than this count as the same step: from 1.1000001, zooming in gives 1.25 and
// zooming out gives 1.0, not 1.1 again.
constexpr double SAME_LEVEL = 0.001;

struct ZoomTarget {
    WebKitWebView* view;
    std::filesystem::path file;
};

gboolean on_key_press(GtkWidget*, GdkEventKey* event, gpointer data) {
    auto key = zoom_key_of(event->keyval, (event->state & GDK_CONTROL_MASK) != 0);
    if (!key)
        return FALSE;
    auto* target = static_cast<ZoomTarget*>(data);
    double level = next_zoom_level(webkit_web_view_get_zoom_level(target->view), *key);
    webkit_web_view_set_zoom_level(target->view, level);
    write_zoom_level(target->file, level);
    // TRUE ends the handling of this press; a press that is no zoom key got FALSE above and goes
    // on as usual.
    return TRUE;
}

} // namespace

double next_zoom_level(double current, ZoomKey key) {
    if (key == ZoomKey::Reset)
        return 1.0;
    if (key == ZoomKey::In) {
        auto next = std::ranges::find_if(ZOOM_LEVELS, [&](double level) { return level > current + SAME_LEVEL; });
        return next == std::end(ZOOM_LEVELS) ? ZOOM_LEVELS[std::size(ZOOM_LEVELS) - 1] : *next;
    }
    // Searched from the largest down, the first smaller step is the nearest one: 0.7 gives 0.67.
    // At 0.5 none is found, and the level stays 0.5.
    auto levels = std::views::reverse(ZOOM_LEVELS);
    auto next = std::ranges::find_if(levels, [&](double level) { return level < current - SAME_LEVEL; });
    return next == levels.end() ? ZOOM_LEVELS[0] : *next;
}

std::optional<ZoomKey> zoom_key_of(unsigned keyval, bool control) {
    if (!control)
        return std::nullopt;
    switch (keyval) {
    case GDK_KEY_plus:
    case GDK_KEY_equal: // the plus key of a US keyboard, unshifted
    case GDK_KEY_KP_Add:
        return ZoomKey::In;
    case GDK_KEY_minus:
    case GDK_KEY_KP_Subtract:
        return ZoomKey::Out;
    case GDK_KEY_0:
    case GDK_KEY_KP_0:
    case GDK_KEY_agrave: // the 0 key of a French keyboard, unshifted
        return ZoomKey::Reset;
    default:
        return std::nullopt;
    }
}

std::optional<double> read_zoom_level(std::filesystem::path const& file) {
    std::ifstream in(file);
    double level = 0;
    if (!(in >> level))
        return std::nullopt;
    // The answer is the step itself, not the number read. A 0.7 in the file matches no step and
    // gives nothing.
    auto known = std::ranges::find_if(ZOOM_LEVELS, [&](double step) { return std::abs(step - level) < SAME_LEVEL; });
    return known == std::end(ZOOM_LEVELS) ? std::nullopt : std::optional<double>(*known);
}

void write_zoom_level(std::filesystem::path const& file, double level) {
    std::ostringstream text;
    text << level << '\n';
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
    // A zoom that is not kept costs the user one key press next time: a warning, no more.
    if (auto written = write_file_atomically(file, text.str()); !written)
        log::warn(log::lib, "niveau de zoom non enregistré : {}", written.error());
}

void install_page_zoom(GtkWidget* window, WebKitWebView* view, std::filesystem::path file) {
    if (auto stored = read_zoom_level(file))
        webkit_web_view_set_zoom_level(view, *stored);
    auto* target = new ZoomTarget{view, std::move(file)};
    // The connection owns the target and deletes it when the handler goes; the view is only
    // borrowed, so it must live as long as key presses can arrive.
    g_signal_connect_data(window, "key-press-event", G_CALLBACK(on_key_press), target,
                          [](gpointer data, GClosure*) { delete static_cast<ZoomTarget*>(data); },
                          GConnectFlags{});
}

} // namespace varelix::platform
