// Queueing opened files and announcing them.
#include "opened_files/opened_files_queue.h"

#include "logfile/log.h"
#include "opened_files/launch_files.h"
#include "opened_files/opened_files.h"

namespace varelix {

void queue_opened_files(App& app, std::vector<std::string> const& paths) {
    if (paths.empty())
        return;
    for (auto const& path : paths)
        log::debug(log::lib, "fichier reçu du système : {}", path);
    // The paths are queued before the event goes out, so a listener that takes the queue at once
    // finds them. Without a shell they wait there unannounced.
    app.states.get<OpenedFiles>().append(paths);
    if (app.shell)
        app.shell->emit(OPEN_FILES_EVENT, nullptr);
}

void on_second_instance(App& app, std::vector<std::string> const& arguments, std::string const& working_folder) {
    if (app.shell)
        app.shell->show_main_window();
    queue_opened_files(app, files_from_arguments(arguments, working_folder));
}

// The window comes forward even when no URL names a regular file; queue_opened_files then returns
// without sending an event.
void on_opened_urls(App& app, std::vector<std::string> const& urls) {
    auto files = files_from_urls(urls);
    if (app.shell)
        app.shell->show_main_window();
    queue_opened_files(app, files);
}

} // namespace varelix
