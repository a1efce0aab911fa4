// Start of the local server: one check of the tool list, a fresh token and listener, and the
// bridge tied to this server's `active` flag.
#include "mcp/mcp_server.h"

#include "logfile/log.h"
#include "mcp/mcp_token.h"

namespace varelix {

namespace {

// Checks the tool definitions, then builds a running server and stores it in the shared state.
// start_mcp_server works in a fixed order under the server lock: an existing server wins, then
// validation, token, bridge, listener, and last the stored LocalMcpServer. A failure at one of
// these steps returns before the state is touched, so a later start can try again. Stopping clears
// the flag shared with the bridge before the listener is joined.
constexpr std::string_view mcp_target = "varelix_desktop_lib::mcp::server";

bool is_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// Accepts 1 to 64 ASCII letters, digits, hyphens or underscores: "read_file-2" passes, "read file"
// does not.
bool is_tool_name(std::string const& name) {
    if (name.empty() || name.size() > 64)
        return false;
    for (char c : name)
        if (!is_name_char(c))
            return false;
    return true;
}

// Serves the error message for a rejected tool, so it must cope with whatever shape failed;
// without a string name it gives an empty text.
std::string name_of(nlohmann::json const& tool) {
    if (!tool.is_object())
        return {};
    auto found = tool.find("name");
    if (found == tool.end() || !found->is_string())
        return {};
    return found->get<std::string>();
}

bool is_tool(nlohmann::json const& tool) {
    // The tests run in this order because indexing a const object by a missing key is undefined in
    // nlohmann::json.
    if (!tool.is_object() || !tool.contains("name") || !tool["name"].is_string())
        return false;
    if (!is_tool_name(tool["name"].get_ref<std::string const&>()))
        return false;
    auto schema = tool.find("inputSchema");
    return schema != tool.end() && schema->is_object();
}

} // namespace

void LocalMcpServer::stop() {
    // The flag falls before the join, so the bridge's copy already reads false while the accept
    // thread is winding down.
    m_active->store(false);
    m_listener->stop();
}

std::expected<void, AppError> validate_mcp_tools(nlohmann::json const& tools) {
    // The array test comes first because size() on an object would count its members.
    if (!tools.is_array() || tools.empty() || tools.size() > MCP_MAX_TOOLS)
        return std::unexpected(AppError::invalid_input("liste d'outils vide ou trop longue"));
    std::string text;
    try {
        // dump throws on strings that are not valid UTF-8; that becomes an error result here
        // instead of escaping to the caller.
        text = tools.dump();
    } catch (nlohmann::json::exception const& error) {
        return std::unexpected(AppError::internal(error.what()));
    }
    if (text.size() > MCP_MAX_TOOLS_BYTES)
        return std::unexpected(AppError::invalid_input("liste d'outils trop volumineuse"));
    for (auto const& tool : tools)
        if (!is_tool(tool))
            return std::unexpected(AppError::invalid_input("outil invalide : " + name_of(tool)));
    return {};
}

std::expected<McpStatus, AppError> start_mcp_server(std::shared_ptr<McpState> state, nlohmann::json const& tools,
                                                    McpBridgeOutlets outlets) {
    std::lock_guard lock(state->server_mutex);
    // mcp_server_status takes no lock, which matters here: current_mcp_status would lock
    // server_mutex a second time and deadlock.
    if (state->server)
        return mcp_server_status(*state->server);
    if (auto valid = validate_mcp_tools(tools); !valid)
        return std::unexpected(valid.error());
    auto token = generate_mcp_token();
    if (!token)
        return std::unexpected(token.error());
    auto active = std::make_shared<std::atomic<bool>>(true);
    auto bridge = std::make_shared<McpBridge>(state, active, std::move(outlets));
    // The token is copied here because the original is moved into LocalMcpServer further down. The
    // configuration is const, so connection threads can read it without a lock.
    auto config = std::make_shared<McpServerConfig const>(McpServerConfig{*token, tools});
    auto listener = start_mcp_listener(std::move(config), std::move(bridge));
    if (!listener)
        return std::unexpected(AppError::internal("démarrage du serveur MCP impossible : " + listener.error()));
    log::info(mcp_target, "serveur MCP local démarré port={}", (*listener)->port());
    state->server = std::make_unique<LocalMcpServer>(std::move(*token), std::move(*listener), std::move(active),
                                                     tools.size());
    return mcp_server_status(*state->server);
}

} // namespace varelix
