// A logged-in session whose shell records events, with the MCP state managed as at setup,
// and helpers to start the real local server through the dispatcher.
#pragma once

#include "mcp/mcp_state.h"
#include "support/headless_shell.h"
#include "support/session_fixture.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

namespace varelix::testing {

inline nlohmann::json tool_definition(std::string const& name) {
    return {{"name", name}, {"description", "compte"}, {"inputSchema", {{"type", "object"}}}};
}

// Threads of this process whose name starts with "varelix-mcp" (accept and connections).
inline size_t mcp_thread_count() {
    size_t count = 0;
    for (auto const& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name.starts_with("varelix-mcp"))
            ++count;
    }
    return count;
}

// Waits up to 10 s for the server's threads to end; the count left.
inline size_t mcp_threads_after_ending() {
    for (int i = 0; i < 1000 && mcp_thread_count() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return mcp_thread_count();
}

class McpServerFixture : public SessionFixture {
public:
    McpServerFixture() : m_shell(data_dir()) {
        app().shell = &m_shell;
        if (!app().states.try_get<McpState>())
            app().states.emplace<McpState>();
    }
    ~McpServerFixture() { (void)stop_mcp_server(state()); }

    [[nodiscard]] McpState& state() { return app().states.get<McpState>(); }
    [[nodiscard]] HeadlessShell& shell() { return m_shell; }

    // Starts with these tools and answers the running server's port and token.
    std::pair<uint16_t, std::string> start(nlohmann::json tools = nlohmann::json::array({tool_definition("word_count")})) {
        auto status = ok("cmd_mcp_start", {{"tools", std::move(tools)}});
        return {status["port"].get<uint16_t>(), status["token"].get<std::string>()};
    }

    // The id of the n-th "mcp://call" event (1-based), waiting up to 10 s for it.
    std::optional<nlohmann::ordered_json> wait_for_call(size_t n) {
        for (int i = 0; i < 1000; ++i) {
            size_t seen = 0;
            for (auto const& [name, payload] : m_shell.events())
                if (name == "mcp://call" && ++seen == n)
                    return payload;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::nullopt;
    }

private:
    HeadlessShell m_shell;
};

} // namespace varelix::testing
