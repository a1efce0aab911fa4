// The bridge's one operation: register the call, send it to the page, wait for its answer
// or its end, then record it. The registry lock is never held across the wait or the emit.
#include "mcp/mcp_bridge.h"

#include <condition_variable>
#include <limits>
#include <mutex>

namespace varelix {

namespace {

// Room for one answer; closing it (the registry dropped the call) ends the wait at once.
struct ReplySlot {
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<McpToolAnswer> answer;
    bool closed = false;
};

// The registry's side of a call. It closes the slot when the registry lets go of it,
// whether after answering, at a stop, or when the call is removed unanswered.
class ReplySender {
public:
    explicit ReplySender(std::shared_ptr<ReplySlot> slot) : m_slot(std::move(slot)) {}
    ReplySender(ReplySender const&) = delete;
    ReplySender& operator=(ReplySender const&) = delete;
    ~ReplySender() {
        std::lock_guard lock(m_slot->mutex);
        m_slot->closed = true;
        m_slot->changed.notify_all();
    }

    void send(McpToolAnswer answer) {
        std::lock_guard lock(m_slot->mutex);
        if (!m_slot->answer)
            m_slot->answer = std::move(answer);
        m_slot->changed.notify_all();
    }

private:
    std::shared_ptr<ReplySlot> m_slot;
};

int64_t saturated_ms(std::chrono::steady_clock::duration elapsed) {
    auto const ms = std::chrono::duration_cast<std::chrono::duration<double, std::milli>>(elapsed).count();
    if (ms >= static_cast<double>(std::numeric_limits<int64_t>::max()))
        return std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(ms);
}

} // namespace

McpBridge::McpBridge(std::weak_ptr<McpState> state, std::shared_ptr<std::atomic<bool>> active,
                     McpBridgeOutlets outlets, std::chrono::milliseconds wait)
    : m_state(std::move(state)), m_active(std::move(active)), m_outlets(std::move(outlets)), m_wait(wait) {}

std::expected<McpToolAnswer, std::string> McpBridge::call_tool(std::string const& name,
                                                               nlohmann::json const& arguments) {
    auto state = m_state.lock();
    if (!state)
        return std::unexpected(std::string(MCP_REGISTRY_UNAVAILABLE));
    uint64_t const id = state->next_call_id.fetch_add(1) + 1;
    auto slot = std::make_shared<ReplySlot>();
    {
        auto sender = std::make_shared<ReplySender>(slot);
        std::lock_guard lock(state->calls_mutex);
        if (!m_active->load())
            return std::unexpected(std::string(MCP_SERVER_STOPPED));
        if (state->pending_calls.size() >= MCP_MAX_WAITING_CALLS)
            return std::unexpected(std::string(MCP_TOO_MANY_CALLS));
        state->pending_calls[id] = [sender](McpToolAnswer answer) { sender->send(std::move(answer)); };
    }
    auto const argument_bytes = arguments.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).size();
    auto const start = std::chrono::steady_clock::now();

    nlohmann::ordered_json call;
    call["id"] = id;
    call["tool"] = name;
    call["arguments"] = arguments;
    if (!m_outlets.emit_call || !m_outlets.emit_call(call)) {
        std::lock_guard lock(state->calls_mutex);
        state->pending_calls.erase(id);
        return std::unexpected(std::string(MCP_NOT_DELIVERED));
    }

    std::optional<McpToolAnswer> answer;
    {
        std::unique_lock lock(slot->mutex);
        slot->changed.wait_until(lock, start + m_wait, [&] { return slot->answer || slot->closed; });
        answer = slot->answer;
    }
    {
        std::lock_guard lock(state->calls_mutex);
        state->pending_calls.erase(id);
    }
    auto const duration_ms = saturated_ms(std::chrono::steady_clock::now() - start);
    if (m_outlets.record_call)
        m_outlets.record_call(McpCallRecord{name, answer, argument_bytes, duration_ms});
    if (!answer)
        return std::unexpected(std::string(MCP_NO_REPLY));
    return *answer;
}

} // namespace varelix
