// Native dialogs of the shell services on GTK: GtkFileChooserNative for open and save (the
// desktop portal's own dialog where one runs), GtkMessageDialog for message boxes, each
// modal to the calling window.
#pragma once

#include "app/app.h"
#include "plugins/plugin_services.h"

namespace varelix::platform {

class GtkDialogs final : public plugins::Dialogs {
public:
    explicit GtkDialogs(App& app) : m_app(app) {}

    // Any thread: the dialog is shown from the main thread and `done` called there.
    void open(std::string_view window_label, plugins::OpenDialogOptions options, PathsDone done) override;
    void save(std::string_view window_label, plugins::SaveDialogOptions options, PathsDone done) override;
    void message(std::string_view window_label, plugins::MessageOptions options, DoneVoid done) override;

private:
    App& m_app;
};

} // namespace varelix::platform
