// The desktop shell of the test harness: no window; the application-data folder follows
// XDG_DATA_HOME like the program's, emitted events go to the /events streams, and an exit
// request ends the harness with that code.
#pragma once

#include "context/app_context.h"
#include "harness_server.h"
#include "platform/shell.h"

#include <functional>

namespace varelix::harness {

class HarnessShell final : public platform::Shell {
public:
    explicit HarnessShell(std::function<void(int)> on_exit) : m_on_exit(std::move(on_exit)) {}

    void attach(HarnessServer& server) { m_server = &server; }

    [[nodiscard]] std::expected<std::filesystem::path, std::string> app_data_dir() const override {
        return platform::xdg_app_data_dir(APP_IDENTIFIER);
    }
    void emit(std::string_view event, nlohmann::ordered_json const& payload) override {
        if (m_server)
            m_server->emit(event, payload);
    }
    void request_exit(int code) override { m_on_exit(code); }

private:
    std::function<void(int)> m_on_exit;
    HarnessServer* m_server = nullptr;
};

} // namespace varelix::harness
