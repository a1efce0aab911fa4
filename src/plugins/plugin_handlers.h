// The handlers of the shell services, one group per service file. A synchronous handler
// returns its result; an asynchronous one answers the call itself (dialogs).
#pragma once

#include "plugins/plugin_call.h"

namespace varelix::plugins {

// fs_plugin.cpp (blocking pool)
PluginResult fs_exists(PluginCall const& call);
PluginResult fs_mkdir(PluginCall const& call);
PluginResult fs_read_dir(PluginCall const& call);
PluginResult fs_read_file(PluginCall const& call);
PluginResult fs_read_text_file(PluginCall const& call);
PluginResult fs_write_file(PluginCall const& call);
PluginResult fs_write_text_file(PluginCall const& call);

// path_plugin.cpp
PluginResult path_join(PluginCall const& call);
PluginResult path_dirname(PluginCall const& call);
PluginResult path_basename(PluginCall const& call);
PluginResult path_extname(PluginCall const& call);
PluginResult path_normalize(PluginCall const& call);
PluginResult path_resolve(PluginCall const& call);
PluginResult path_is_absolute(PluginCall const& call);
PluginResult path_resolve_directory(PluginCall const& call);

// desktop_plugins.cpp: app, event, notification, process
PluginResult app_name(PluginCall const& call);
PluginResult app_version(PluginCall const& call);
PluginResult app_identifier(PluginCall const& call);
PluginResult event_listen(PluginCall const& call);
PluginResult event_unlisten(PluginCall const& call);
PluginResult notification_is_permission_granted(PluginCall const& call);
PluginResult notification_request_permission(PluginCall const& call);
PluginResult notification_notify(PluginCall const& call); // blocking pool
PluginResult process_restart(PluginCall const& call);

// updater_plugin.cpp (blocking pool)
PluginResult updater_check(PluginCall const& call);
PluginResult updater_download(PluginCall const& call);
PluginResult updater_install(PluginCall const& call);
PluginResult updater_download_and_install(PluginCall const& call);

// window_plugin.cpp: the audience window of presentations and the screens
PluginResult webview_create_webview_window(PluginCall const& call);
PluginResult window_destroy(PluginCall const& call);
PluginResult window_available_monitors(PluginCall const& call);
PluginResult window_current_monitor(PluginCall const& call);

// dialog_plugin.cpp (answer later)
void dialog_open(PluginCall call);
void dialog_save(PluginCall call);
void dialog_message(PluginCall call);

} // namespace varelix::plugins
