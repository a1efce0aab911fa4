// A desktop shell for the shell's own tests: records what the program asks of the desktop
// (events, exit, windows brought forward, links opened, help pages, prints) and can be told
// to fail the link opening.
#pragma once

#include "platform/shell.h"

#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace varelix::testing {

// Stands in for the desktop and acts on nothing: each request becomes one line of text in m_log,
// in the order the calls arrive, and the test reads it back through log() and exit_code(). One
// mutex covers the log, the exit code and the prepared failure, so commands may call from other
// threads while the test reads.
class RecordingShell final : public platform::Shell {
public:
    explicit RecordingShell(std::filesystem::path app_data_dir = "/nonexistent") : m_app_data_dir(std::move(app_data_dir)) {}

    // Takes no lock, because the folder is set at construction and not changed afterwards.
    [[nodiscard]] std::expected<std::filesystem::path, std::string> app_data_dir() const override { return m_app_data_dir; }
    void emit(std::string_view event, nlohmann::ordered_json const& payload) override {
        std::lock_guard lock(m_mutex);
        // The ordered payload keeps its members in insertion order and dump() adds no spaces, so a
        // test can compare whole lines: event "saved" with {"b":1,"a":2} gives emit saved
        // {"b":1,"a":2}.
        m_log.push_back("emit " + std::string(event) + " " + payload.dump());
    }
    void request_exit(int code) override {
        std::lock_guard lock(m_mutex);
        // The first code wins: after request_exit(0) and request_exit(3), exit_code() is 0 while
        // the log holds both requests.
        if (!m_exit_code)
            m_exit_code = code;
        m_log.push_back("exit " + std::to_string(code));
    }
    void show_main_window() override {
        std::lock_guard lock(m_mutex);
        m_log.push_back("show main");
    }
    [[nodiscard]] std::expected<void, std::string> print_window(std::string_view label) override {
        std::lock_guard lock(m_mutex);
        m_log.push_back("print " + std::string(label));
        return {};
    }
    [[nodiscard]] std::expected<void, std::string> print_window_to_pdf(std::string_view label,
                                                                       std::filesystem::path const& pdf) override {
        std::lock_guard lock(m_mutex);
        m_log.push_back("print " + std::string(label) + " to " + pdf.string());
        return {};
    }
    [[nodiscard]] std::expected<void, std::string> open_with_system(std::string const& uri) override {
        std::lock_guard lock(m_mutex);
        // Logged before the failure is looked at, so a test can see which address was asked for
        // even when the opening fails.
        m_log.push_back("open " + uri);
        if (m_open_failure)
            return std::unexpected(*m_open_failure);
        return {};
    }
    [[nodiscard]] std::expected<void, std::string> open_help_window(std::string const& page_path,
                                                                    std::optional<std::string> const& anchor) override {
        std::lock_guard lock(m_mutex);
        // Page "guide.html" with anchor "top" is logged as help guide.html#top; without an anchor
        // the line ends after the page.
        m_log.push_back("help " + page_path + (anchor ? "#" + *anchor : ""));
        return {};
    }

    void fail_open_with(std::string text) {
        std::lock_guard lock(m_mutex);
        // Stays in force for every later opening, as nothing here clears it.
        m_open_failure = std::move(text);
    }
    [[nodiscard]] std::vector<std::string> log() const {
        std::lock_guard lock(m_mutex);
        // A copy made under the lock, so the caller can go through it while other threads add
        // lines.
        return m_log;
    }
    [[nodiscard]] std::optional<int> exit_code() const {
        std::lock_guard lock(m_mutex);
        return m_exit_code;
    }

private:
    std::filesystem::path m_app_data_dir;
    // mutable, so that the const readers can lock it too.
    mutable std::mutex m_mutex;
    std::vector<std::string> m_log;
    std::optional<int> m_exit_code;
    std::optional<std::string> m_open_failure;
};

} // namespace varelix::testing
