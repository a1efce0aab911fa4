// The desktop shell of tests: no window; records the events it is asked to emit and the
// exit it is asked for, and names a temporary application-data folder.
#pragma once

#include "platform/shell.h"

#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace varelix::testing {

class HeadlessShell final : public platform::Shell {
public:
    explicit HeadlessShell(std::filesystem::path app_data_dir) : m_app_data_dir(std::move(app_data_dir)) {}

    [[nodiscard]] std::expected<std::filesystem::path, std::string> app_data_dir() const override {
        return m_app_data_dir;
    }
    void emit(std::string_view event, nlohmann::ordered_json const& payload) override {
        std::lock_guard lock(m_mutex);
        m_events.emplace_back(std::string(event), payload);
    }
    void request_exit(int code) override {
        std::lock_guard lock(m_mutex);
        m_exit_code = code;
    }

    [[nodiscard]] std::vector<std::pair<std::string, nlohmann::ordered_json>> events() const {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    [[nodiscard]] std::optional<int> exit_code() const {
        std::lock_guard lock(m_mutex);
        return m_exit_code;
    }

private:
    std::filesystem::path m_app_data_dir;
    mutable std::mutex m_mutex;
    std::vector<std::pair<std::string, nlohmann::ordered_json>> m_events;
    std::optional<int> m_exit_code;
};

} // namespace varelix::testing
