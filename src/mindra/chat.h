// The chat relay's own message model and its three dialects: the local runtime's
// /api/chat, the OpenAI-style chat completions and the Anthropic Messages API. Pure
// translation: request bodies built from the input, replies parsed into a ChatReply.
#pragma once

#include "mindra/mindra_error.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varelix::mindra {

struct ChatMessage {
    std::string role;
    std::vector<nlohmann::json> content; // opaque blocks, read by their "type"
};

struct ToolDef {
    std::string name;
    std::string description;
    nlohmann::json input_schema;
};

struct MindraChatInput {
    std::optional<std::string> system;
    std::vector<ChatMessage> messages;
    std::vector<ToolDef> tools;
    std::string task_type;
    std::optional<uint32_t> max_tokens;
};

struct ChatReply {
    std::vector<nlohmann::json> content;
    std::string stop_reason; // end_turn, tool_use, max_tokens, refusal, other
    std::string model;
    std::optional<int64_t> tokens_in;
    std::optional<int64_t> tokens_out;
};

inline constexpr size_t CHAT_BODY_MAX_BYTES = 8'388'608;

// InvalidInput with the first failed rule's text; no side effect.
[[nodiscard]] std::expected<void, MindraError> validate_chat_input(MindraChatInput const& input);
// The compact JSON size of a request body, or InvalidInput above 8 MiB.
[[nodiscard]] std::expected<size_t, MindraError> check_chat_body_size(nlohmann::json const& body);

enum class Dialect { Local, OpenAi };
[[nodiscard]] std::string content_to_text(nlohmann::json const* value);
[[nodiscard]] nlohmann::json convert_messages(MindraChatInput const& input, Dialect dialect);
[[nodiscard]] nlohmann::json convert_tools(std::vector<ToolDef> const& tools);
[[nodiscard]] nlohmann::json ollama_chat_body(MindraChatInput const& input, std::string_view model);
[[nodiscard]] nlohmann::json chat_completions_body(MindraChatInput const& input, std::string_view model);
[[nodiscard]] bool supports_server_side_fallback(std::string_view model);
[[nodiscard]] nlohmann::json anthropic_request_body(std::string_view model, MindraChatInput const& input,
                                                    bool fallback);

// A tool call's arguments as an object, or the error text.
[[nodiscard]] std::expected<nlohmann::json, std::string> parse_tool_arguments(nlohmann::json const* value,
                                                                             std::string_view tool_name);
// Trimmed, only A-Z a-z 0-9 + - . / : @ _, at most 128 characters, "inconnu" when empty.
[[nodiscard]] std::string clean_model_name(std::string_view text);
// A JSON integer within the signed 64-bit range at `pointer`, else nothing.
[[nodiscard]] std::optional<int64_t> integer_at(nlohmann::json const& reply, std::string const& pointer);

// ProviderUnavailable on a malformed reply.
[[nodiscard]] std::expected<ChatReply, MindraError> parse_ollama_chat_reply(nlohmann::json const& reply,
                                                                           std::string_view model,
                                                                           size_t message_count);
// CloudProvider on a malformed reply.
[[nodiscard]] std::expected<ChatReply, MindraError> parse_chat_completions_reply(nlohmann::json const& reply,
                                                                                std::string_view model);
[[nodiscard]] std::expected<ChatReply, MindraError> parse_anthropic_reply(nlohmann::json const& reply,
                                                                         std::string_view model);

} // namespace varelix::mindra
