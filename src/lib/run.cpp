// Start-up order: the painting mode, logging, crash hook, first record, portable mode,
// managed state, the context on an 8 MiB thread, the shell's build, then the event loop.
// Nothing here touches the data folder, the log file or the database: the setup step does,
// once the loop runs. After the loop, an open session ends before the process does.
#include "lib/run.h"

#include "app/app.h"
#include "context/app_context.h"
#include "context/frontend_assets.h"
#include "core/unicode_text.h"
#include "kalora/reminders_handle.h"
#include "lib/portable_mode.h"
#include "lib/quit_handshake.h"
#include "lib/setup.h"
#include "logfile/log.h"
#include "logfile/logging.h"
#include "opened_files/opened_files.h"
#include "platform_linux/desktop_plugin_services.h"
#include "platform_linux/gtk_shell.h"
#include "platform_linux/painting_mode.h"

#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>

namespace varelix {

namespace {

constexpr size_t CONTEXT_THREAD_STACK = 8 * 1024 * 1024;

struct ContextJob {
    FrontendAssets assets;
    std::optional<AppContext> context;
    bool failed = false;
};

void* build_context(void* argument) {
    auto* job = static_cast<ContextJob*>(argument);
    try {
        job->context = generate_context(job->assets);
    } catch (...) {
        job->failed = true;
    }
    return nullptr;
}

AppContext context_on_own_thread(FrontendAssets assets) {
    ContextJob job{assets, std::nullopt, false};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, CONTEXT_THREAD_STACK);
    pthread_t thread;
    int created = pthread_create(&thread, &attributes, build_context, &job);
    pthread_attr_destroy(&attributes);
    if (created != 0)
        log::panic("unable to create thread with 8MiB stack");
    pthread_join(thread, nullptr);
    if (job.failed || !job.context) {
        std::fputs("the generated application context panicked during its creation\n", stderr);
        std::_Exit(101);
    }
    return std::move(*job.context);
}

std::vector<std::string> process_arguments() {
    std::vector<std::string> arguments;
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string argument;
    while (std::getline(in, argument, '\0'))
        arguments.push_back(utf8_lossy(argument));
    return arguments;
}

std::string working_folder() {
    std::error_code ec;
    auto folder = std::filesystem::current_path(ec);
    return ec ? std::string() : utf8_lossy(folder.string());
}

} // namespace

void run() {
    // Before the logging thread: the environment is only set while nothing else reads it.
    bool const paints_on_processor = platform::choose_painting_mode();
    log::init_logging();
    log::install_panic_hook();
    log::info(log::lib, "VARELIX Desktop — démarrage");
    if (paints_on_processor)
        log::info(log::lib, "aucune carte graphique : les pages sont peintes par le processeur");

    PortableMode portable = detect_portable_mode();
    if (portable.folder)
        log::info(log::lib, "mode portable : données dans {}", portable.folder->string());

    static App app;
    app.states.emplace<PortableMode>(portable);
    app.states.emplace<OpenedFiles>();
    platform::install_glib_log_bridge();

    static AppContext context = context_on_own_thread(embedded_frontend_assets());
    app.context = &context;

    static platform::GtkShell shell(app, context);
    app.shell = &shell;
    auto built = shell.build();
    if (!built) {
        log::error(log::lib, "échec de la construction de l'application GTK : {}", built.error());
        std::exit(1);
    }
    // The desktop's services before setup: the reminders scheduler it starts announces
    // through this notifier even before a page has called a service.
    (void)plugins::install_plugin_services(app, platform::desktop_plugin_services(app));

    // The same arguments go to the shell, which hands them to the running instance when
    // this is a second launch, and to the setup step, which queues the files they name.
    SetupOptions options{portable.folder, process_arguments(), working_folder()};
    int code = shell.run(options.arguments, [&options] { return setup(app, options); });
    if (auto reminders = app.states.try_get<RemindersHandle>())
        reminders->stop();
    end_session_for_exit(app);
    std::exit(code);
}

} // namespace varelix
