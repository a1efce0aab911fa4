// GLib's structured log writer, redirected into our pipeline so that GTK and WebKit
// messages pass the same filter and reach the same file, with their domain as target.
#include "logfile/log.h"
#include "platform_linux/gtk_shell.h"

#include <glib.h>

namespace varelix::platform {

namespace {

GLogWriterOutput write_glib_record(GLogLevelFlags flags, GLogField const* fields, gsize count, gpointer) {
    std::string_view domain = "glib";
    std::string_view message;
    for (gsize i = 0; i < count; ++i) {
        std::string_view key = fields[i].key;
        if (fields[i].length < 0 && key == "GLIB_DOMAIN" && fields[i].value)
            domain = static_cast<char const*>(fields[i].value);
        else if (fields[i].length < 0 && key == "MESSAGE" && fields[i].value)
            message = static_cast<char const*>(fields[i].value);
    }
    log::Level level = log::Level::Debug;
    if (flags & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL))
        level = log::Level::Error;
    else if (flags & G_LOG_LEVEL_WARNING)
        level = log::Level::Warn;
    else if (flags & (G_LOG_LEVEL_MESSAGE | G_LOG_LEVEL_INFO))
        level = log::Level::Info;
    if (log::enabled(level, domain))
        log::record(level, domain, message);
    return G_LOG_WRITER_HANDLED;
}

} // namespace

void install_glib_log_bridge() { g_log_set_writer_func(write_glib_record, nullptr, nullptr); }

} // namespace varelix::platform
