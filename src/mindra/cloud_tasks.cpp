// The cloud route of the writing tasks: Anthropic and OpenRouter called directly with small
// bodies of their own, an OpenAI-compatible server through the chat relay.
#include "mindra/tasks.h"

#include "core/ids.h"
#include "core/json_depth.h"
#include "core/unicode_text.h"
#include "mindra/audit_log.h"
#include "mindra/chat_client.h"
#include "mindra/cloud_endpoints.h"
#include "mindra/cloud_transport.h"
#include "mindra/provider_keys.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <utility>

namespace varelix::mindra {

using nlohmann::json;

namespace {

// Replaces the 300-second default of HttpRequest for the direct requests and covers the whole
// exchange.
constexpr std::chrono::seconds CLOUD_TASK_TIME_LIMIT{120};
// Used twice in direct_exchange: http_exchange stops the download past it, and read_reply_with_cap
// is given the same figure, so the two must stay equal.
constexpr size_t CLOUD_TASK_REPLY_CAP = 524'288;
constexpr size_t CLOUD_TASK_ERROR_CAP = 65'536;
constexpr uint32_t ANTHROPIC_TASK_MAX_TOKENS = 4096;

// `text` is kept untrimmed so that the audit can count its bytes first; the token counts are
// optional because a reply without usage figures is still accepted.
struct CloudTaskReply {
    std::string text;
    std::optional<int64_t> tokens_in;
    std::optional<int64_t> tokens_out;
};

// An absent system text and a blank one both give nullopt, so the body builders leave the field
// out instead of sending an empty one.
std::optional<std::string> trimmed_system(TaskPrompt const& prompt) {
    if (!prompt.system)
        return std::nullopt;
    auto system = trim_white_space(*prompt.system);
    if (system.empty())
        return std::nullopt;
    return system;
}

// Joins the text blocks in order with no separator and skips the other kinds: blocks "a", a
// non-text one and "b" give "ab". The `contains` checks must come before `[]`, which may not be
// used on a const object with a missing key.
std::string collect_text_blocks(json const& blocks) {
    std::string text;
    for (auto const& block : blocks)
        if (block.is_object() && block.contains("type") && block["type"] == "text" && block.contains("text") &&
            block["text"].is_string())
            text += block["text"].get<std::string>();
    return text;
}

// Wraps the vector in a JSON array, copying the blocks, so that chat replies follow the same rules
// as raw Anthropic ones.
std::string collect_text_blocks(std::vector<json> const& blocks) { return collect_text_blocks(json(blocks)); }

// Here the system text is a top-level field next to `messages`; in openrouter_task_body it is a
// message of its own.
json anthropic_task_body(std::string const& model, TaskPrompt const& prompt) {
    json body = {{"max_tokens", ANTHROPIC_TASK_MAX_TOKENS},
                 {"messages", json::array({{{"content", prompt.user}, {"role", "user"}}})},
                 {"model", trim_white_space(model)}};
    if (auto system = trimmed_system(prompt))
        body["system"] = *system;
    return body;
}

// The system message has to be pushed before the user one, since the array order is the order of
// the conversation.
json openrouter_task_body(std::string const& model, TaskPrompt const& prompt) {
    auto messages = json::array();
    if (auto system = trimmed_system(prompt))
        messages.push_back({{"content", *system}, {"role", "system"}});
    messages.push_back({{"content", prompt.user}, {"role", "user"}});
    return {{"messages", std::move(messages)}, {"model", trim_white_space(model)}};
}

// A reply whose text is blank is refused here, before the caller trims it.
std::expected<CloudTaskReply, MindraError> extract_cloud_reply(json const& reply, CloudProviderKind provider) {
    using Cause = MindraError::Cause;
    CloudTaskReply extracted;
    if (provider == CloudProviderKind::OpenRouter) {
        // `contains` is asked first because `at` throws on a missing path, and that exception is
        // not the parse_error that direct_exchange catches.
        json::json_pointer at("/choices/0/message/content");
        if (!reply.contains(at) || !reply.at(at).is_string() ||
            trim_white_space(reply.at(at).get<std::string>()).empty())
            return std::unexpected(
                MindraError::cloud(Cause::CloudError, "réponse OpenRouter sans `choices[0].message.content`"));
        extracted.text = reply.at(at).get<std::string>();
        extracted.tokens_in = integer_at(reply, "/usage/prompt_tokens");
        extracted.tokens_out = integer_at(reply, "/usage/completion_tokens");
        return extracted;
    }
    // Tested before `content`, so a refusal with no text is reported as Refusal and not as a
    // malformed reply. Text sent along with a refusal is dropped.
    if (reply.is_object() && reply.contains("stop_reason") && reply["stop_reason"] == "refusal")
        return std::unexpected(
            MindraError::cloud(Cause::Refusal, "Le modèle a décliné cette demande (refus)."));
    if (!reply.is_object() || !reply.contains("content") || !reply["content"].is_array())
        return std::unexpected(MindraError::cloud(Cause::CloudError, "réponse Anthropic sans `content`"));
    extracted.text = collect_text_blocks(reply["content"]);
    // Also covers an array without text blocks, for which collect_text_blocks returns an empty
    // string.
    if (trim_white_space(extracted.text).empty())
        return std::unexpected(MindraError::cloud(Cause::CloudError, "réponse Anthropic sans bloc texte"));
    extracted.tokens_in = integer_at(reply, "/usage/input_tokens");
    extracted.tokens_out = integer_at(reply, "/usage/output_tokens");
    return extracted;
}

// Builds the provider's request, sends it and sorts the result in a fixed order: no status,
// refused status, unreadable body, excessive nesting, bad JSON, then missing text. Each stage
// relies on the earlier ones having passed.
std::expected<CloudTaskReply, MindraError> direct_exchange(CloudProviderKind provider, std::string const& model,
                                                          TaskPrompt const& prompt, SecretBytes const& key) {
    using Cause = MindraError::Cause;
    // Stops before any network use; run_cloud_task still writes an audit row for this failure,
    // because it audits whatever this function returns.
    if (trim_white_space(model).empty())
        return std::unexpected(MindraError::invalid_input("modèle cloud vide"));
    HttpRequest request;
    request.time_limit = CLOUD_TASK_TIME_LIMIT;
    request.success_cap = CLOUD_TASK_REPLY_CAP;
    request.error_cap = CLOUD_TASK_ERROR_CAP;
    // One snapshot serves the whole request, so a concurrent set_cloud_endpoints cannot change the
    // address between the key check and the sending.
    auto endpoints = cloud_endpoints();
    if (provider == CloudProviderKind::Anthropic) {
        request.url = endpoints.anthropic_messages;
        // With the default handler `dump` throws on invalid UTF-8 in the prompt; `replace` puts
        // U+FFFD in its place and the request goes on.
        request.body = anthropic_task_body(model, prompt).dump(-1, ' ', false, json::error_handler_t::replace);
        // Must follow the assignment of `request.url`, as add_key_header decides from that address
        // whether the key may be attached.
        add_key_header(request.headers, request.url, "x-api-key", "", &key);
        request.headers.push_back("anthropic-version: 2023-06-01");
    } else {
        request.url = endpoints.openrouter_chat;
        request.body = openrouter_task_body(model, prompt).dump(-1, ' ', false, json::error_handler_t::replace);
        add_key_header(request.headers, request.url, "Authorization", "Bearer ", &key);
        request.headers.push_back(fmt::format("http-referer: {}", PRODUCT_WEB_ADDRESS));
        request.headers.push_back("x-title: VARELIX");
    }
    auto outcome = http_exchange(request);
    // Only the absence of a status counts as not sent. A transfer that breaks after its status
    // arrived goes on to the checks below.
    if (!outcome.sent())
        return std::unexpected(provider_network_error(outcome));
    if (!outcome.success())
        return std::unexpected(provider_status_error(outcome.status, mask_api_key(error_body_of(outcome), &key)));
    auto text = read_reply_with_cap(outcome, CLOUD_TASK_REPLY_CAP);
    // `too_long` separates a reply over the cap from one that was interrupted, so the two get
    // different causes in the audit.
    if (!text)
        return std::unexpected(MindraError::cloud(outcome.too_long ? Cause::TooLarge : Cause::Network,
                                                  text.error().display()));
    // Measured on the raw text, so an excessively nested reply is refused before a JSON tree is
    // built from it.
    if (json_nesting_exceeds(*text))
        return std::unexpected(MindraError::cloud(Cause::BadResponse, "réponse cloud illisible (JSON) : imbrication trop profonde"));
    try {
        return extract_cloud_reply(json::parse(*text), provider);
    } catch (json::parse_error const& error) {
        return std::unexpected(
            MindraError::cloud(Cause::BadResponse, fmt::format("réponse cloud illisible (JSON) : {}", error.what())));
    }
}

// Sends the task as a chat with a single user message and turns the answer back into a task
// result. The model returned is the one named in the reply, while the direct route returns the one
// requested.
std::expected<MindraTaskResult, MindraError> openai_compatible_task(MindraTaskInput const& input,
                                                                  MindraSettings const& settings,
                                                                  db::TenantContext const& context,
                                                                  TenantContextHolder const& holder,
                                                                  std::string const& model) {
    auto prompt = build_task_prompt(input);
    if (!prompt)
        return std::unexpected(prompt.error());
    MindraChatInput chat;
    chat.system = prompt->system;
    chat.messages.push_back({"user", {json{{"type", "text"}, {"text", prompt->user}}}});
    chat.task_type = task_name(input.task);
    auto outcome = cloud_chat(chat, settings, context, holder, model);
    if (!outcome)
        return std::unexpected(outcome.error());
    // Trimming happens before the emptiness test, so a reply of spaces alone is an error here as
    // it is on the direct route.
    auto text = trim_white_space(collect_text_blocks(outcome->reply.content));
    if (text.empty())
        return std::unexpected(
            MindraError::cloud(MindraError::Cause::CloudError, "réponse du fournisseur sans texte"));
    return MindraTaskResult{std::move(text), outcome->reply.model, outcome->duration_ms};
}

} // namespace

// Picks provider and model, then for the two direct providers reads the key, times the exchange,
// writes the audit row and checks the session, in that order. Failures before the exchange return
// without a row from this function.
std::expected<MindraTaskResult, MindraError> run_cloud_task(MindraTaskInput const& input,
                                                          MindraSettings const& settings,
                                                          db::TenantContext const& context,
                                                          TenantContextHolder const& holder) {
    auto resolved = resolve_cloud_provider(settings);
    if (!resolved)
        return std::unexpected(resolved.error());
    // A blank override keeps the model of the settings: "  " changes nothing, " m " selects "m".
    auto model = resolved->model;
    if (input.model_override && !trim_white_space(*input.model_override).empty())
        model = trim_white_space(*input.model_override);
    // Leaves before the key read and the audit below, which serve only the direct providers.
    if (resolved->provider == CloudProviderKind::OpenAiCompatible)
        return openai_compatible_task(input, settings, context, holder, model);

    auto prompt = build_task_prompt(input);
    if (!prompt)
        return std::unexpected(prompt.error());
    // Counts the bytes of the untrimmed prompt texts, not of the JSON body: a user text of 100
    // bytes and a system text of 20 give 120.
    int64_t request_bytes = static_cast<int64_t>(prompt->user.size() + (prompt->system ? prompt->system->size() : 0));
    std::string provider = provider_name(resolved->provider);
    auto key = read_provider_key(to_hex(context.tenant_id), provider);
    if (!key)
        return std::unexpected(key.error());

    // Started after the key read, so time spent in the keychain is not charged to the provider.
    auto start = std::chrono::steady_clock::now();
    auto reply = direct_exchange(resolved->provider, model, *prompt, *key);
    auto duration = elapsed_ms(start);
    AuditEntry entry;
    entry.provider = provider;
    entry.model = model;
    entry.ok = reply.has_value();
    entry.request_bytes = request_bytes;
    entry.duration_ms = duration;
    if (reply) {
        // Size of the extracted text before trimming, not of the HTTP body.
        entry.response_bytes = static_cast<int64_t>(reply->text.size());
        entry.tokens_in = reply->tokens_in;
        entry.tokens_out = reply->tokens_out;
    } else {
        entry.error_kind = audit_error_kind(reply.error());
    }
    // Has to come before the two early returns below, or a failed exchange or a session closed
    // meanwhile would leave no row.
    write_audit(context, entry, task_name(input.task));
    // An ended session outweighs the reply: even a successful text is dropped, and a provider
    // error gives way to the session error.
    if (auto session = session_still_open(holder); !session)
        return std::unexpected(session.error());
    if (!reply)
        return std::unexpected(reply.error());
    return MindraTaskResult{trim_white_space(reply->text), model, static_cast<uint64_t>(duration)};
}

} // namespace varelix::mindra
