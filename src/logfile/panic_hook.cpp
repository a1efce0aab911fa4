// The crash hook: an uncaught exception, an explicit panic or a fatal signal leaves one
// error record "plantage : …" in the log before the default report and the abort.
#include "logfile/logging.h"

#include "core/time.h"
#include "logfile/log_writer.h"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

namespace varelix::log {

namespace {

// Leaves one crash record, whichever way the process dies. panic and on_terminate go through
// record_crash and the normal pipeline, while on_fatal_signal writes its line directly. Both
// normal paths usually end in abort, whose SIGABRT reaches on_fatal_signal too; the shared
// crash_recorded flag stops a second record there.
std::terminate_handler kept_terminate_handler = nullptr;
std::atomic<bool> crash_recorded{false};

void record_crash(std::string const& description) {
    // The flag is set even when the filter refuses the record, so later crash paths stay silent
    // too.
    if (crash_recorded.exchange(true) || !crash_record_enabled())
        return;
    record(Level::Error, logfile_target, "plantage : " + description);
}

void on_terminate() {
    std::string description = "panicked at <terminate>:";
    if (auto current = std::current_exception()) {
        try {
            // Rethrowing is how the type of the pending exception is found, so that what() can be
            // read.
            std::rethrow_exception(current);
        } catch (std::exception const& error) {
            description += "\nuncaught exception: ";
            description += error.what();
        } catch (...) {
            description += "\nuncaught exception of unknown type";
        }
    } else {
        description += "\nstd::terminate called";
    }
    record_crash(description);
    if (kept_terminate_handler)
        kept_terminate_handler();
    std::abort();
}

// Async-signal context: only write(2) and a preformatted line.
void on_fatal_signal(int signal_number) {
    if (!crash_recorded.exchange(true) && crash_record_enabled()) {
        char line[256];
        std::string time = rfc3339_now_micros();
        // Mirrors the layout of format_record, so change both together. %s needs a terminated
        // string, which logfile_target is because it views a literal.
        int n = std::snprintf(line, sizeof line, "%s ERROR %s: plantage : panicked at signal %d (%s)\n", time.c_str(),
                              logfile_target.data(), signal_number, strsignal(signal_number));
        if (n > 0) {
            // snprintf returns the length it wanted: for 300 characters the buffer holds 255 and
            // the terminator, so 255 are written.
            size_t size = static_cast<size_t>(n) < sizeof line ? static_cast<size_t>(n) : sizeof line - 1;
            (void)!::write(STDERR_FILENO, line, size);
            int fd = log_file_descriptor_for_crash();
            if (fd >= 0)
                (void)!::write(fd, line, size);
        }
    }
    // Restoring the default action and raising again makes the process end by the original signal,
    // as its parent expects to see.
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

} // namespace

void install_panic_hook() {
    // Writing to a closed pipe now fails with an error, which write_all returns as false, instead
    // of killing the process.
    std::signal(SIGPIPE, SIG_IGN);
    kept_terminate_handler = std::set_terminate(on_terminate);
    for (int signal_number : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
        struct sigaction action {};
        action.sa_handler = on_fatal_signal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        sigaction(signal_number, &action, nullptr);
    }
}

void panic(std::string_view message, std::source_location where) {
    // The default argument is evaluated at the call, so the position is that of panic's caller.
    std::string description = std::string("panicked at ") + where.file_name() + ":" + std::to_string(where.line()) +
                              ":" + std::to_string(where.column()) + ":\n" + std::string(message);
    record_crash(description);
    std::fprintf(stderr, "%s\n", description.c_str());
    std::abort();
}

} // namespace varelix::log
