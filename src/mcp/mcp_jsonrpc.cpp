// The four JSON-RPC methods of the local server and their envelopes.
#include "mcp/mcp_jsonrpc.h"

#include <array>
#include <string>

namespace varelix {

namespace {

using Json = nlohmann::json;

// Maps one parsed JSON-RPC message to its reply, or to none for a notification. mcp_dispatch
// checks the envelope, picks the method by exact name, and wraps the outcome with jsonrpc_result
// or jsonrpc_error under the caller's id. Only tools/call leaves this code: it checks the name
// against the configured tool list and then blocks in the bridge. Version order matters, because
// the first entry is the one offered when the client asks for none or for an unknown one.
constexpr std::array<std::string_view, 3> supported_versions = {"2025-06-18", "2025-03-26", "2024-11-05"};
constexpr std::string_view instructions =
    "Outils du document actuellement ouvert dans VARELIX, assistant affiché. Les lectures sont montrées à "
    "l'utilisateur ; les modifications lui sont proposées et ne sont appliquées qu'avec son accord dans "
    "l'application.";

std::string_view chosen_version(Json const& params) {
    if (params.is_object()) {
        auto found = params.find("protocolVersion");
        if (found != params.end() && found->is_string()) {
            auto const& asked = found->get_ref<std::string const&>();
            for (auto version : supported_versions)
                if (asked == version)
                    return version;
        }
    }
    return supported_versions.front();
}

Json initialize_result(Json const& params) {
    Json result;
    result["capabilities"] = {{"tools", {{"listChanged", false}}}};
    result["instructions"] = instructions;
    result["protocolVersion"] = chosen_version(params);
    result["serverInfo"] = {{"name", "varelix-desktop"}, {"version", "1.0.2"}};
    return result;
}

Json call_result(Json const& id, Json const& params, Json const& tools, McpToolCaller& bridge) {
    // The contains test must come before the lookup, since operator[] on a const object requires
    // the key to exist.
    if (!params.is_object() || !params.contains("name") || !params["name"].is_string())
        return jsonrpc_error(id, -32602, "Invalid params");
    auto const& name = params["name"].get_ref<std::string const&>();
    if (!mcp_has_tool(tools, name))
        return jsonrpc_error(id, -32602, "Unknown tool");
    // Missing arguments become an empty object; present ones are passed on whatever their type.
    auto const arguments = params.contains("arguments") ? params["arguments"] : Json::object();
    auto reply = bridge.call_tool(name, arguments);
    // A bridge refusal becomes an ordinary result with isError set, carrying its text to the
    // client. JSON-RPC errors are left for malformed params and unknown tools.
    auto const answer = reply ? *reply : McpToolAnswer{reply.error(), true};
    Json result;
    result["content"] = Json::array({Json{{"text", answer.text}, {"type", "text"}}});
    result["isError"] = answer.is_error;
    return jsonrpc_result(id, std::move(result));
}

} // namespace

Json jsonrpc_result(Json id, Json result) {
    Json out;
    out["id"] = std::move(id);
    out["jsonrpc"] = "2.0";
    out["result"] = std::move(result);
    return out;
}

// Callers pass a null id when the request's own could not be read, as after a parse error.
Json jsonrpc_error(Json id, int code, std::string_view message) {
    Json out;
    out["error"] = {{"code", code}, {"message", message}};
    out["id"] = std::move(id);
    out["jsonrpc"] = "2.0";
    return out;
}

// Names match exactly, case included. Entries without a string name are skipped, and a list that
// is not an array has no tools.
bool mcp_has_tool(Json const& tools, std::string_view name) {
    if (!tools.is_array())
        return false;
    for (auto const& tool : tools) {
        if (!tool.is_object())
            continue;
        auto found = tool.find("name");
        if (found != tool.end() && found->is_string() && found->get_ref<std::string const&>() == name)
            return true;
    }
    return false;
}

std::optional<Json> mcp_dispatch(Json const& request, Json const& tools, McpToolCaller& bridge) {
    // A batch, being an array, is refused here as a whole.
    if (!request.is_object())
        return jsonrpc_error(nullptr, -32600, "Invalid Request");
    auto const id_member = request.find("id");
    // Presence is what counts: an explicit "id": null is still a request and gets a reply, while a
    // missing id marks a notification.
    bool const has_id = id_member != request.end();
    Json const id = has_id ? *id_member : Json(nullptr);
    auto const method_member = request.find("method");
    if (method_member == request.end() || !method_member->is_string())
        return jsonrpc_error(id, -32600, "Invalid Request");
    // This comes after the method check, so a message with neither id nor method still gets an
    // error with a null id. It comes before the method choice, so a tools/call without an id never
    // runs the tool.
    if (!has_id)
        return std::nullopt;
    auto const params = request.contains("params") ? request["params"] : Json(nullptr);
    auto const& method = method_member->get_ref<std::string const&>();
    if (method == "ping")
        return jsonrpc_result(id, Json::object());
    if (method == "initialize")
        return jsonrpc_result(id, initialize_result(params));
    if (method == "tools/list")
        return jsonrpc_result(id, Json{{"tools", tools}});
    if (method == "tools/call")
        return call_result(id, params, tools, bridge);
    return jsonrpc_error(id, -32601, "Method not found");
}

} // namespace varelix
