// The MCP bridge's commands: start, and those answered by the dispatcher itself (stop,
// status, respond).
#include "db/tenant_context_holder.h"
#include "ipc/command.h"
#include "mcp/mcp_audit.h"
#include "mcp/mcp_server.h"
#include "mcp/mcp_state.h"

namespace varelix {

namespace {

// Connects the front end's commands to the MCP server. Start gives the server two callbacks, one
// that emits each call as an event to the shell and one that records it for the tenant;
// cmd_mcp_respond carries an answer back by id. Each handler reads its arguments first, then
// fetches the managed states, and replies with the first error met.
constexpr std::string_view mcp_call_event = "mcp://call";

McpBridgeOutlets bridge_outlets(App& app, std::shared_ptr<TenantContextHolder> holder) {
    McpBridgeOutlets outlets;
    // Holds its own copy of app.shell, taken at start, rather than a reference to app. False tells
    // the server that there was no shell to emit to; true means emitted, not answered.
    outlets.emit_call = [shell = app.shell](nlohmann::ordered_json const& call) {
        if (!shell)
            return false;
        shell->emit(mcp_call_event, call);
        return true;
    };
    // The captured shared_ptr keeps the tenant holder alive for as long as the server keeps this
    // callback.
    outlets.record_call = [holder = std::move(holder)](McpCallRecord const& call) { record_mcp_call(*holder, call); };
    return outlets;
}

} // namespace

Reply cmd_mcp_start(CommandContext& ctx, Args const& args) {
    auto tools = args.value("tools");
    if (!tools)
        return error_reply(tools.error());
    // Only the outer shape is checked here: an object such as {"a": 1} is refused, while the
    // elements are passed on as they are.
    if (!tools->is_array())
        return error_reply(args.invalid_type("tools", *tools, "a sequence"));
    auto state = ctx.state<McpState>("state");
    if (!state)
        return error_reply(state.error());
    auto holder = ctx.state<TenantContextHolder>("tenantHolder");
    if (!holder)
        return error_reply(holder.error());
    // Used as a gate: an error here prevents the start, and the session value itself is not used.
    auto session = (*holder)->tenant_context_current();
    if (!session)
        return error_reply(session.error());
    auto started = start_mcp_server(*state, *tools, bridge_outlets(ctx.app(), *holder));
    if (!started)
        return error_reply(started.error());
    return ok_reply(started->to_json());
}

// Asks for no session, unlike start and status, so the server can still be stopped when there is
// none.
Reply cmd_mcp_stop(CommandContext& ctx, Args const&) {
    auto state = ctx.state<McpState>("state");
    if (!state)
        return error_reply(state.error());
    auto stopped = stop_mcp_server(**state);
    if (!stopped)
        return error_reply(stopped.error());
    return ok_reply();
}

Reply cmd_mcp_status(CommandContext& ctx, Args const&) {
    auto state = ctx.state<McpState>("state");
    if (!state)
        return error_reply(state.error());
    auto holder = ctx.state<TenantContextHolder>("tenantHolder");
    if (!holder)
        return error_reply(holder.error());
    // The holder's lock is taken and released before the MCP state's mutex.
    auto session = (*holder)->tenant_context_current();
    if (!session)
        return error_reply(session.error());
    auto status = current_mcp_status(**state);
    // No status is a success with an empty reply, not an error.
    if (!status)
        return ok_reply();
    return ok_reply(status->to_json());
}

Reply cmd_mcp_respond(CommandContext& ctx, Args const& args) {
    auto id = args.uint64("id");
    if (!id)
        return error_reply(id.error());
    auto text = args.text("text");
    if (!text)
        return error_reply(text.error());
    auto is_error = args.boolean("isError");
    if (!is_error)
        return error_reply(is_error.error());
    auto state = ctx.state<McpState>("state");
    if (!state)
        return error_reply(state.error());
    auto holder = ctx.state<TenantContextHolder>("tenantHolder");
    if (!holder)
        return error_reply(holder.error());
    // The holder goes along with the answer, since no session is looked up in this handler.
    auto answered = mcp_respond(*id, std::move(*text), *is_error, **state, **holder);
    if (!answered)
        return error_reply(answered.error());
    return ok_reply();
}

} // namespace varelix
