// The file services of tests: the real trash and the real inotify watch (pointed at a
// temporary trash by the tests), but the default application is never started; the paths
// it would have opened are recorded instead.
#pragma once

#include "platform_linux/linux_file_services.h"

#include <mutex>
#include <string>
#include <vector>

namespace varelix::testing {

class RecordingFileServices final : public platform::FileServices {
public:
    [[nodiscard]] std::expected<void, std::string> move_to_trash(std::string const& absolute_path) override {
        return m_real.move_to_trash(absolute_path);
    }
    [[nodiscard]] std::expected<void, std::string> open_with_default_app(std::string const& path) override {
        std::lock_guard lock(m_mutex);
        m_opened.push_back(path);
        return {};
    }
    [[nodiscard]] std::expected<std::unique_ptr<platform::FolderWatch>, std::string> watch_folder(
        std::string const& path, platform::FolderChangeHandler on_change) override {
        return m_real.watch_folder(path, std::move(on_change));
    }

    [[nodiscard]] std::vector<std::string> opened() const {
        std::lock_guard lock(m_mutex);
        return m_opened;
    }

private:
    platform::LinuxFileServices m_real;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_opened;
};

} // namespace varelix::testing
