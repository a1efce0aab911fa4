// Record format and the rotating log file.
#include "logfile/log_writer.h"
#include "logfile/logging.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <regex>

using namespace varelix;
using varelix::testing::TempDir;

namespace {

// Keeps the big test records off the terminal: standard error goes to /dev/null meanwhile.
class QuietStderr {
public:
    // Keeps a duplicate of the real standard error before descriptor 2 is redirected; without it
    // there would be nothing to go back to.
    QuietStderr() : m_saved(dup(STDERR_FILENO)) {
        int null_fd = ::open("/dev/null", O_WRONLY);
        dup2(null_fd, STDERR_FILENO);
        ::close(null_fd);
    }
    // Puts the real standard error back on descriptor 2, then closes the duplicate so that
    // repeated use does not use up descriptors.
    ~QuietStderr() {
        dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
    }

private:
    int m_saved;
};

// Lets no record of the program itself through, so only the test's own bytes reach the file.
class NoRecords {
public:
    // The filter is shared by the whole process, so it stays off for code outside the test too
    // while this object lives.
    NoRecords() { log::set_filter(*log::LogFilter::parse("off")); }
    // Goes back to the default filter, not to whatever was set before, so nesting these objects or
    // using one under a custom filter would lose that filter.
    ~NoRecords() { log::set_filter(log::LogFilter::default_info()); }
};

std::string log_text(TempDir const& dir) { return varelix::testing::read_all(dir.path() / "journaux" / "varelix.log"); }
} // namespace

// Levels are padded on the left to five characters: INFO and WARN are preceded by two spaces after
// the Z, ERROR and TRACE by one.
TEST(LogRecord, FormatHasMicrosecondUtcTimeAndPaddedLevel) {
    auto line = log::format_record(log::Level::Info, "varelix_desktop_lib", "bonjour");
    EXPECT_TRUE(std::regex_match(
        line, std::regex(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{6}Z  INFO varelix_desktop_lib: bonjour\n)")))
        << line;
    EXPECT_NE(log::format_record(log::Level::Warn, "t", "m").find("Z  WARN t: m\n"), std::string::npos);
    EXPECT_NE(log::format_record(log::Level::Error, "t", "m").find("Z ERROR t: m\n"), std::string::npos);
    EXPECT_NE(log::format_record(log::Level::Trace, "t", "m").find("Z TRACE t: m\n"), std::string::npos);
}

// The limit is 2 × 1024 × 1024 = 2,097,152 bytes. A file one byte shorter is kept and continued;
// one of exactly that size is moved to the backup.
TEST(LogFile, RotationAtStartHappensFromExactlyTwoMebibytes) {
    struct Case {
        uint64_t existing;
        bool rotated;
    } const cases[] = {{2'097'151, false}, {2'097'152, true}};
    for (auto const& c : cases) {
        TempDir dir;
        varelix::testing::write_all(dir.path() / "journaux" / "varelix.log", std::string(c.existing, 'x'));
        varelix::testing::write_all(dir.path() / "journaux" / "varelix.1.log", "old backup");
        {
            // Opening the file writes a record of its own, which would add to the sizes compared
            // below. The filter therefore has to be off during the call.
            NoRecords quiet;
            log::open_log_file(dir.path());
        }
        log::close_log_file();
        auto backup = varelix::testing::read_all(dir.path() / "journaux" / "varelix.1.log");
        // Without rotation the backup still holds the ten bytes of "old backup". With rotation it
        // has been replaced by the previous log, so its size equals c.existing.
        EXPECT_EQ(backup.size() == c.existing, c.rotated) << c.existing;
        EXPECT_EQ(log_text(dir).size(), c.rotated ? 0 : c.existing);
    }
}

TEST(LogFile, RecordReachingExactlyTheLimitStaysAndTheNextRotates) {
    QuietStderr quiet;
    TempDir dir;
    log::open_log_file(dir.path()); // writes the "journal : …" record
    uint64_t used = log::log_file_bytes_written();
    // One byte is left for the line break: used + (MAX_LOG_BYTES - used - 1) + 1 gives exactly
    // MAX_LOG_BYTES.
    std::string filler(log::MAX_LOG_BYTES - used - 1, 'a');
    filler += '\n';
    log::write_record(filler); // total is exactly 2,097,152
    EXPECT_EQ(log::log_file_bytes_written(), log::MAX_LOG_BYTES);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "journaux" / "varelix.1.log"));
    // Two more bytes would pass the limit, so the full file becomes the backup first and the
    // counter starts again at the 2 bytes of this record.
    log::write_record("b\n");
    EXPECT_EQ(log::log_file_bytes_written(), 2u);
    EXPECT_EQ(std::filesystem::file_size(dir.path() / "journaux" / "varelix.1.log"), log::MAX_LOG_BYTES);
    EXPECT_EQ(log_text(dir), "b\n");
    log::close_log_file();
}

TEST(LogFile, RecordLongerThanTheLimitIsWrittenWholeAfterRotation) {
    QuietStderr quiet;
    TempDir dir;
    log::open_log_file(dir.path());
    // No rotation can make room for this record, as it exceeds the limit by 10 bytes on its own.
    // It must be neither cut nor dropped, and the opening record must have moved to the backup.
    std::string huge(log::MAX_LOG_BYTES + 10, 'h');
    log::write_record(huge);
    EXPECT_EQ(log_text(dir), huge);
    log::close_log_file();
}

// A regular file occupies the name of the log folder, so the folder cannot be made. Opening must
// return normally with a byte count of 0, and later writes must not fail.
TEST(LogFile, UnusableLogFolderCostsOnlyTheFile) {
    TempDir dir;
    varelix::testing::write_all(dir.path() / "journaux", "a file where the folder should be");
    log::open_log_file(dir.path());
    EXPECT_EQ(log::log_file_bytes_written(), 0u);
    log::write_record("still fine\n"); // reaches standard error only
}
