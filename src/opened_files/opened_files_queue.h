// Where files given by the system join the queue: the first launch's arguments (through
// the setup step), a second launch, and documents the desktop asks us to open. The front
// end hears "app://open-files" and takes the queue when it has a session.
#pragma once

#include "app/app.h"

#include <string>
#include <vector>

namespace varelix {

inline constexpr char const* OPEN_FILES_EVENT = "app://open-files";

// Appends to OpenedFiles and announces it; nothing at all for an empty list. The event
// is sent even when the limit dropped every new path.
void queue_opened_files(App& app, std::vector<std::string> const& paths);

// A second launch: the main window comes forward, then its file arguments are queued.
void on_second_instance(App& app, std::vector<std::string> const& arguments, std::string const& working_folder);

// Documents opened through the desktop, as URLs.
void on_opened_urls(App& app, std::vector<std::string> const& urls);

} // namespace varelix
