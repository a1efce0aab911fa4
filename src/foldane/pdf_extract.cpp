// One capped read of an ordinary file, and the extraction in a forked child that writes the text to a
// pipe. The parent waits for the text until the deadline, then kills the child.
#include "foldane/pdf_extract.h"

#include "core/fs_util.h"
#include "core/unicode_text.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fmt/format.h>
#include <memory>

namespace varelix::foldane {

namespace {

using Clock = std::chrono::steady_clock;

// Reads errno at the moment of the call, so call it before anything else can change errno.
std::string errno_text() { return os_error_text(std::error_code(errno, std::generic_category())); }

// Runs in the child: the pages' text, one line break after each page; false when the
// document can't be opened.
bool pdf_text(std::string const& bytes, std::string& text) {
    // An empty handler drops poppler's messages, which would otherwise go to the error output.
    poppler::set_debug_error_function([](std::string const&, void*) {}, nullptr);
    // The document uses these bytes without copying them, so `bytes` must outlive it. The cast to
    // int fits because the file was read under MAX_PDF_FILE_BYTES.
    std::unique_ptr<poppler::document> document(
        poppler::document::load_from_raw_data(bytes.data(), static_cast<int>(bytes.size())));
    if (!document || document->is_locked())
        return false;
    // The size is tested between pages, so the last page added may overshoot the limit; run_child
    // cuts the excess.
    for (int index = 0; index < document->pages() && text.size() <= MAX_PDF_TEXT_BYTES; ++index) {
        std::unique_ptr<poppler::page> page(document->create_page(index));
        // A page that can't be created is skipped without a line break, and the rest are still
        // read.
        if (!page)
            continue;
        auto utf8 = page->text().to_utf8();
        text.append(utf8.begin(), utf8.end());
        text += '\n';
    }
    return true;
}

// Leaves through _exit, so the exit handlers and buffered streams inherited from the parent don't
// run a second time. Status 0 means all text was written, 1 that the document didn't open, 2 that
// the pipe failed.
[[noreturn]] void run_child(std::string const& bytes, int out_fd) {
    std::string text;
    if (!pdf_text(bytes, text))
        _exit(1);
    auto kept = cut_on_character(text, MAX_PDF_TEXT_BYTES);
    // A pipe may take fewer bytes than offered, so each pass resumes after those already written.
    for (size_t written = 0; written < kept.size();) {
        ssize_t count = write(out_fd, kept.data() + written, kept.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            _exit(2);
        written += static_cast<size_t>(count);
    }
    _exit(0);
}

enum class ChildOutcome { Text, Unreadable, TimedOut };

// Reads the child's text until it closes the pipe or the deadline passes.
ChildOutcome read_child(int in_fd, Clock::time_point deadline, std::string& text) {
    char buffer[64 * 1024];
    for (;;) {
        // Recomputed on each pass, so interrupted calls or text that trickles in can't extend the
        // deadline. Less than one millisecond left rounds to 0 and counts as timed out.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return ChildOutcome::TimedOut;
        pollfd fd{in_fd, POLLIN, 0};
        int ready = poll(&fd, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return ready == 0 ? ChildOutcome::TimedOut : ChildOutcome::Unreadable;
        ssize_t count = read(in_fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        // Zero bytes means the write end is closed. That is the end of the text, not yet proof
        // that the child succeeded.
        if (count <= 0)
            return count == 0 ? ChildOutcome::Text : ChildOutcome::Unreadable;
        // The child cuts its text to this same limit, so exactly 5,242,880 bytes pass and one more
        // marks the output as unreadable.
        if (text.size() + static_cast<size_t>(count) > MAX_PDF_TEXT_BYTES)
            return ChildOutcome::Unreadable;
        text.append(buffer, static_cast<size_t>(count));
    }
}

std::expected<std::string, FoldaneError> extract_in_child(std::string const& bytes,
                                                          std::chrono::milliseconds time_limit) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return std::unexpected(FoldaneError(FoldaneError::Kind::Internal, "pipe: " + errno_text()));
    // Taken before the fork, so the child's start counts against the limit too.
    auto deadline = Clock::now() + time_limit;
    pid_t child = fork();
    if (child < 0) {
        // Saved before the two closes, which may overwrite errno.
        auto text = errno_text();
        close(fds[0]);
        close(fds[1]);
        return std::unexpected(FoldaneError(FoldaneError::Kind::Internal, "fork: " + text));
    }
    if (child == 0) {
        close(fds[0]);
        run_child(bytes, fds[1]);
    }
    // While the parent held its own write end open, read would never report the end of the text
    // and every extraction would run into the deadline.
    close(fds[1]);
    std::string text;
    auto outcome = read_child(fds[0], deadline, text);
    close(fds[0]);
    // After a timeout or a bad read the child may still be running, and the waitpid below would
    // block on it.
    if (outcome != ChildOutcome::Text)
        kill(child, SIGKILL);
    int status = 0;
    // Reaps the child on every path so that no zombie remains, retrying when a signal interrupts
    // the wait.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (outcome == ChildOutcome::TimedOut)
        return std::unexpected(FoldaneError(
            FoldaneError::Kind::Internal, fmt::format("PDF text extraction stopped after {} ms", time_limit.count())));
    // A crash also closes the pipe and looks like the end of the text, so only exit status 0 lets
    // the text through; a partial one becomes "".
    bool finished = outcome == ChildOutcome::Text && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return finished ? text : std::string();
}

} // namespace

std::string_view cut_on_character(std::string_view text, size_t max_bytes) {
    if (text.size() <= max_bytes)
        return text;
    size_t end = max_bytes;
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut moves back to that
    // character's first byte. With "aé" and a limit of 2, the byte at 2 is a continuation, so the
    // cut falls at 1 and leaves "a".
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

std::expected<std::string, FoldaneError> extract_pdf_text(std::string_view path, std::chrono::milliseconds time_limit) {
    if (path.empty())
        return std::unexpected(FoldaneError::invalid_input("empty path"));
    auto bytes = read_regular_file(std::string(path), MAX_PDF_FILE_BYTES);
    if (!bytes) {
        auto const& failure = bytes.error();
        switch (failure.kind) {
        case FileReadFailure::Kind::NotRegular:
            return std::unexpected(FoldaneError::invalid_input(not_regular_file_text("canonicalPath", path)));
        case FileReadFailure::Kind::TooLarge:
            return std::unexpected(FoldaneError::invalid_input(
                fmt::format("PDF too large: {} bytes (max {})", failure.size, MAX_PDF_FILE_BYTES)));
        case FileReadFailure::Kind::Metadata:
            return std::unexpected(FoldaneError(FoldaneError::Kind::Internal, "metadata failed: " + os_error_text(std::error_code(failure.error, std::generic_category()))));
        // Leaves the switch for the shared "read failed" return below it.
        case FileReadFailure::Kind::Read:
            break;
        }
        return std::unexpected(FoldaneError(FoldaneError::Kind::Internal, "read failed: " + os_error_text(std::error_code(failure.error, std::generic_category()))));
    }
    auto text = extract_in_child(*bytes, time_limit);
    if (!text)
        return text;
    return trim_white_space(utf8_lossy(*text));
}

} // namespace varelix::foldane
