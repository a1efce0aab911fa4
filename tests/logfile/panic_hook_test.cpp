// The crash hook leaves one "plantage : …" record in the log file before the process dies.
#include "logfile/log_writer.h"
#include "logfile/logging.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>
#include <thread>

using namespace varelix;
using varelix::testing::read_all;
using varelix::testing::TempDir;

namespace {
// Meant to run inside EXPECT_DEATH, in the child process. The hook and the file must be ready
// before the thread starts, because the crash has to find both. join keeps the child alive until
// the worker brings it down. The crash is a plain function pointer, so the lambdas passed in
// cannot capture anything.
void die_on_worker(TempDir const& dir, void (*crash)()) {
    log::install_panic_hook();
    log::open_log_file(dir.path());
    std::thread worker(crash);
    worker.join();
}
std::string log_text(TempDir const& dir) { return read_all(dir.path() / "journaux" / "varelix.log"); }
} // namespace

TEST(PanicHookDeathTest, ExplicitPanicOnAWorkerThreadIsRecorded) {
    TempDir dir;
    // The expression is matched against the child's standard error. The parent then reads the
    // record from disk, which works because the temporary folder belongs to the parent and
    // outlives the child.
    EXPECT_DEATH(die_on_worker(dir, [] { log::panic("index hors limites"); }), "index hors limites");
    auto text = log_text(dir);
    EXPECT_NE(text.find("ERROR varelix_desktop_lib::logfile: plantage : panicked at "), std::string::npos) << text;
    // The record names the source file where panic was called, which is this one, and not the
    // place where panic is implemented.
    EXPECT_NE(text.find("panic_hook_test.cpp:"), std::string::npos);
    EXPECT_NE(text.find(":\nindex hors limites\n"), std::string::npos);
}

// A filter that is set but empty lets no record through, the crash record included; the
// default report still reaches standard error.
TEST(PanicHookDeathTest, AnEmptyFilterKeepsTheCrashRecordOut) {
    TempDir dir;
    // The filter is changed inside the statement, so it applies to the child and the parent's
    // filter stays as it was.
    EXPECT_DEATH(
        {
            log::set_filter(*log::LogFilter::parse(""));
            die_on_worker(dir, [] { log::panic("index hors limites"); });
        },
        "index hors limites");
    EXPECT_DEATH(
        {
            log::set_filter(*log::LogFilter::parse(""));
            die_on_worker(dir, [] { std::raise(SIGSEGV); });
        },
        "");
    // Read after both deaths, so neither the explicit panic nor the signal may have left a record.
    EXPECT_EQ(log_text(dir).find("plantage"), std::string::npos) << log_text(dir);
}

TEST(PanicHookDeathTest, UncaughtExceptionIsRecorded) {
    TempDir dir;
    // An exception that leaves a thread's function ends in std::terminate, so no handler of the
    // caller can catch it. The empty expression accepts any error output; the content is checked
    // in the log instead.
    EXPECT_DEATH(die_on_worker(dir, [] { throw std::runtime_error("disque plein"); }), "");
    auto text = log_text(dir);
    EXPECT_NE(text.find("plantage : panicked at"), std::string::npos) << text;
    EXPECT_NE(text.find("disque plein"), std::string::npos);
}

TEST(PanicHookDeathTest, FatalSignalIsRecordedAndBrokenPipeIsIgnored) {
    TempDir dir;
    EXPECT_DEATH(die_on_worker(dir,
                               [] {
                                   std::raise(SIGPIPE); // ignored: the process goes on
                                   std::raise(SIGSEGV);
                               }),
                 "");
    // SIGSEGV is 11 on Linux. Finding that number shows that the process got past the first
    // signal, whose default action would have ended it.
    EXPECT_NE(log_text(dir).find("plantage : panicked at signal 11"), std::string::npos) << log_text(dir);
}
