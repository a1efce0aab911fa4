// local_chat and cloud_chat.
#include "mindra/chat_client.h"

#include "core/ids.h"
#include "core/json_depth.h"
#include "core/unicode_text.h"
#include "logfile/log.h"
#include "mindra/audit_log.h"
#include "mindra/cloud_endpoints.h"
#include "mindra/cloud_transport.h"
#include "mindra/provider_keys.h"
#include "mindra/url_rules.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <utility>

namespace varelix::mindra {

using nlohmann::json;

namespace {

// Runs one chat exchange against either the local runtime or the configured cloud provider and
// turns the result into a ChatOutcome or a MindraError. Both paths validate the input, build the
// body, check its size, send it, then parse the reply. The cloud path also reads the key, checks
// which server it is bound to, and writes an audit row before returning. The helpers below split
// the cloud exchange into building a request, sending it, and sorting the outcome. Successful
// replies on both paths share the cap and time limit defined here.
constexpr size_t CHAT_REPLY_CAP = 4'194'304;
constexpr std::chrono::seconds CHAT_TIME_LIMIT{300};

// The lambda takes an unsigned char because std::tolower has undefined behaviour on negative
// values, which the bytes of accented UTF-8 text would give where char is signed.
std::string ascii_lower(std::string text) {
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// A reply nested deeper than any we read is refused unparsed: copying it would overflow the stack.
std::optional<json> parse_json(std::string const& text) {
    if (json_nesting_exceeds(text))
        return std::nullopt;
    // With exceptions turned off, malformed text yields a discarded value instead of a throw, so
    // callers see one empty result for both bad syntax and excessive nesting.
    auto value = json::parse(text, nullptr, false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

// The parsed reply travels with its size, since cloud_chat records that size in the audit row
// after the text itself is gone.
struct CloudReplyBody {
    json value;
    int64_t bytes = 0;
};

// Expects an outcome that already has a success status. The cap is tested before the transport
// failure, so an outcome carrying both is reported as TooLarge, not as a network error.
std::expected<CloudReplyBody, MindraError> read_capped_body(HttpOutcome const& outcome) {
    using Cause = MindraError::Cause;
    if (outcome.too_long)
        return std::unexpected(MindraError::cloud(
            Cause::TooLarge, fmt::format("réponse du fournisseur trop longue (plus de {} octets)", CHAT_REPLY_CAP)));
    // A success status does not prove that the whole body arrived. A failure recorded alongside it
    // ends here, so a partial body is never parsed.
    if (outcome.failure != TransportFailure::None)
        return std::unexpected(provider_network_error(outcome));
    // Conversion comes before parsing so that stray invalid bytes don't make the JSON parser
    // reject the reply. The byte count returned below is therefore that of the converted text.
    auto text = utf8_lossy(outcome.body);
    auto value = parse_json(text);
    if (!value)
        return std::unexpected(
            MindraError::cloud(Cause::BadResponse, "réponse du fournisseur illisible (JSON attendu)"));
    return CloudReplyBody{std::move(*value), static_cast<int64_t>(text.size())};
}

HttpRequest cloud_request(std::string url, json const& body, bool ignore_proxy) {
    HttpRequest request;
    request.url = std::move(url);
    // The replace handler substitutes invalid UTF-8 in the conversation; the default handler would
    // throw from dump.
    request.body = body.dump(-1, ' ', false, json::error_handler_t::replace);
    request.time_limit = CHAT_TIME_LIMIT;
    request.ignore_proxy = ignore_proxy;
    request.success_cap = CHAT_REPLY_CAP;
    return request;
}

// Sorts an outcome three ways: nothing sent gives a network error, a success status goes on to the
// body, and any other status becomes a provider error. The key is needed here just for masking and
// may be null.
std::expected<CloudReplyBody, MindraError> finish_exchange(HttpOutcome const& outcome, SecretBytes const* key) {
    if (!outcome.sent())
        return std::unexpected(provider_network_error(outcome));
    if (outcome.success())
        return read_capped_body(outcome);
    // A provider may quote the key back in its error text, so masking happens before that text
    // enters an error that can be shown.
    return std::unexpected(provider_status_error(outcome.status, mask_api_key(error_body_of(outcome), key)));
}

// Takes the body by value because a retry edits it. The loop makes at most two exchanges, and each
// builds a fresh request with its own time limit.
std::expected<CloudReplyBody, MindraError> anthropic_exchange(json body, bool fallback, SecretBytes const* key) {
    auto url = cloud_endpoints().anthropic_messages;
    for (int attempt = 0;; ++attempt) {
        auto request = cloud_request(url, body, false);
        add_key_header(request.headers, url, "x-api-key", "", key);
        request.headers.push_back("anthropic-version: 2023-06-01");
        if (fallback)
            request.headers.push_back("anthropic-beta: server-side-fallback-2026-07-01");
        auto outcome = http_exchange(request);
        // The retry needs all of these together: first attempt, fallback requested, status 400,
        // and an error text naming the field. For example, a 400 mentioning "fallbacks" is sent
        // again without it, while a 429 or a 400 about something else goes straight to
        // finish_exchange.
        if (outcome.sent() && !outcome.success() && fallback && attempt == 0 && outcome.status == 400 &&
            error_body_of(outcome).find("fallbacks") != std::string::npos) {
            log::info("varelix_desktop_lib::mindra::chat_client",
                      "mindra chat: repli côté serveur refusé par l'API, nouvel essai sans");
            // The body field and the beta header must go together: erasing the one and clearing
            // the flag keeps the second request consistent and also rules out a third.
            body.erase("fallbacks");
            fallback = false;
            continue;
        }
        return finish_exchange(outcome, key);
    }
}

// Shared by OpenRouter and the OpenAI-compatible servers, which differ here in the two extra
// headers and in whether the proxy is bypassed.
std::expected<CloudReplyBody, MindraError> send_chat_completions(std::string const& url, SecretBytes const* key,
                                                                bool openrouter_headers, bool ignore_proxy,
                                                                json const& body) {
    auto request = cloud_request(url, body, ignore_proxy);
    add_key_header(request.headers, url, "authorization", "Bearer ", key);
    if (openrouter_headers) {
        request.headers.push_back(fmt::format("http-referer: {}", PRODUCT_WEB_ADDRESS));
        request.headers.push_back("x-title: VARELIX");
    }
    return finish_exchange(http_exchange(request), key);
}

// Refuses to send the OpenAI-compatible key to any server but the one it was entered for.
std::expected<void, MindraError> check_binding(std::string const& tenant_hex, std::string const& base_url) {
    // The comparison uses the origin of the base URL, so a different path on the same server does
    // not by itself require the key to be entered again.
    auto check = check_key_host_binding(tenant_hex, url_origin(base_url));
    if (!check)
        return std::unexpected(check.error());
    if (check->binding == Binding::Accepted)
        return {};
    // An empty stored origin means the key was bound to no server, which gets its own message
    // because there is no name to quote.
    if (check->stored.empty())
        return std::unexpected(MindraError::invalid_input(
            "La clé API enregistrée n'est liée à aucun serveur. Par sécurité elle n'a pas été envoyée : ressaisissez "
            "la clé dans MINDRA."));
    return std::unexpected(MindraError::invalid_input(fmt::format(
        "La clé API enregistrée a été saisie pour « {} », pas pour ce serveur. Par sécurité elle n'a pas été "
        "envoyée : ressaisissez la clé dans MINDRA.",
        check->stored)));
}

} // namespace

// Timeouts and failed connections get the advice to start Ollama; other failures keep the
// transport's own text. Also used when the transfer breaks after a success status.
MindraError ollama_unreachable_error(std::string const& base_url, HttpOutcome const& outcome) {
    if (outcome.failure == TransportFailure::TimedOut || outcome.failure == TransportFailure::Connect)
        return MindraError::unavailable(fmt::format(
            "Ollama injoignable sur {}. Vérifiez qu'Ollama est lancé (icône dans la barre des tâches, ou `ollama "
            "serve`).",
            base_url));
    return MindraError::unavailable(fmt::format("Ollama : {}", outcome.failure_text));
}

MindraError ollama_status_error(long status, std::string const& body, std::string const& model) {
    // Tested before the status, so this advice wins whatever code comes with it, even a 404.
    // Lowercasing makes the match independent of the server's capitalisation.
    if (ascii_lower(body).find("does not support tools") != std::string::npos)
        return MindraError::unavailable(fmt::format(
            "Le modèle local « {} » ne gère pas les outils ; choisissez-en un qui les gère (par exemple qwen2.5, "
            "llama3.1 ou mistral-nemo) dans MINDRA → N1.",
            model));
    if (status == 404)
        return MindraError::unavailable(
            fmt::format("Modèle « {} » introuvable côté Ollama. Installez-le : `ollama pull {}`.", model, model));
    // The server's text is cut to 300 characters so a long error page can't flood the message.
    return MindraError::unavailable(
        fmt::format("Ollama a répondu {} : {}", status_line(status), first_characters(body, 300)));
}

// Each step returns at its first error, so an invalid input, oversized body or rejected URL stops
// the call before anything is sent.
std::expected<ChatOutcome, MindraError> local_chat(MindraChatInput const& input, MindraSettings const& settings) {
    if (auto valid = validate_chat_input(input); !valid)
        return std::unexpected(valid.error());
    auto runtime = local_runtime_settings(settings);
    if (!runtime)
        return std::unexpected(runtime.error());
    auto body = ollama_chat_body(input, runtime->model);
    if (auto size = check_chat_body_size(body); !size)
        return std::unexpected(size.error());
    auto start = std::chrono::steady_clock::now();
    auto base = validate_ollama_url(runtime->base_url);
    if (!base)
        return std::unexpected(MindraError::invalid_input(base.error()));
    HttpRequest request;
    request.url = *base + "/api/chat";
    request.body = body.dump(-1, ' ', false, json::error_handler_t::replace);
    request.time_limit = CHAT_TIME_LIMIT;
    request.ignore_proxy = true;
    request.success_cap = CHAT_REPLY_CAP;
    auto outcome = http_exchange(request);
    if (!outcome.sent())
        return std::unexpected(ollama_unreachable_error(*base, outcome));
    if (!outcome.success())
        return std::unexpected(ollama_status_error(outcome.status, error_body_of(outcome), runtime->model));
    // Reached only with a success status, and tested before the transport failure so that an
    // oversized reply isn't reported as an unreachable runtime.
    if (outcome.too_long)
        return std::unexpected(MindraError::unavailable(
            fmt::format("réponse Ollama trop longue (plus de {} octets)", CHAT_REPLY_CAP)));
    if (outcome.failure != TransportFailure::None)
        return std::unexpected(ollama_unreachable_error(*base, outcome));
    auto reply_json = parse_json(utf8_lossy(outcome.body));
    if (!reply_json)
        return std::unexpected(MindraError::unavailable("réponse /api/chat illisible (JSON attendu)"));
    auto reply = parse_ollama_chat_reply(*reply_json, runtime->model, input.messages.size());
    if (!reply)
        return std::unexpected(reply.error());
    return ChatOutcome{std::move(*reply), "ollama", static_cast<uint64_t>(elapsed_ms(start))};
}

// Errors before the exchange return directly and leave no audit row. From the exchange on, errors
// are held in `exchanged` and `reply` so that control still reaches the audit write.
std::expected<ChatOutcome, MindraError> cloud_chat(MindraChatInput const& input, MindraSettings const& settings,
                                                 db::TenantContext const& context, TenantContextHolder const& holder,
                                                 std::optional<std::string> const& model_override) {
    if (auto valid = validate_chat_input(input); !valid)
        return std::unexpected(valid.error());
    auto resolved = resolve_cloud_provider(settings);
    if (!resolved)
        return std::unexpected(resolved.error());
    auto model = resolved->model;
    // An override of only white space counts as absent and keeps the configured model; " abc "
    // becomes "abc".
    if (model_override && !trim_white_space(*model_override).empty())
        model = trim_white_space(*model_override);
    bool fallback = false;
    json body;
    if (resolved->provider == CloudProviderKind::Anthropic) {
        // Decided from the final model, after any override, and passed on to the exchange so that
        // the body and the beta header agree.
        fallback = supports_server_side_fallback(model);
        body = anthropic_request_body(model, input, fallback);
    } else {
        body = chat_completions_body(input, model);
    }
    auto request_bytes = check_chat_body_size(body);
    if (!request_bytes)
        return std::unexpected(request_bytes.error());

    auto tenant_hex = to_hex(context.tenant_id);
    std::string provider = provider_name(resolved->provider);
    auto key = read_key_for_call(tenant_hex, provider, resolved->base_is_local);
    if (!key)
        return std::unexpected(key.error());
    // Points into `key`, which must outlive the exchange. Null means the call goes ahead without a
    // key.
    SecretBytes const* key_bytes = *key ? &**key : nullptr;
    // Runs before any request carries the key. A keyless call has nothing to protect, and a
    // missing base URL is handled in the switch below.
    if (resolved->provider == CloudProviderKind::OpenAiCompatible && key_bytes != nullptr && resolved->base_url)
        if (auto bound = check_binding(tenant_hex, *resolved->base_url); !bound)
            return std::unexpected(bound.error());

    auto start = std::chrono::steady_clock::now();
    // Starts as an error so that a provider kind the switch doesn't handle ends as a failure, not
    // as an empty success.
    std::expected<CloudReplyBody, MindraError> exchanged = std::unexpected(MindraError::internal(""));
    switch (resolved->provider) {
    // The body is moved away here, which is why its size was measured beforehand.
    case CloudProviderKind::Anthropic: exchanged = anthropic_exchange(std::move(body), fallback, key_bytes); break;
    case CloudProviderKind::OpenRouter:
        exchanged = send_chat_completions(cloud_endpoints().openrouter_chat, key_bytes, true, false, body);
        break;
    case CloudProviderKind::OpenAiCompatible:
        // Nothing is sent in this case, yet the error still flows through the audit write like a
        // failed exchange.
        if (!resolved->base_url)
            exchanged = std::unexpected(MindraError::internal("URL du fournisseur compatible absente"));
        else
            exchanged = send_chat_completions(*resolved->base_url + "/chat/completions", key_bytes, false,
                                              resolved->base_is_local, body);
        break;
    }
    std::expected<ChatReply, MindraError> reply = std::unexpected(MindraError::internal(""));
    if (exchanged)
        reply = resolved->provider == CloudProviderKind::Anthropic
                    ? parse_anthropic_reply(exchanged->value, model)
                    : parse_chat_completions_reply(exchanged->value, model);
    else
        reply = std::unexpected(exchanged.error());
    // Covers the exchange, including a retry, and the parsing, but not the key read before it or
    // the audit write after it.
    auto duration = elapsed_ms(start);

    AuditEntry entry;
    entry.provider = provider;
    entry.model = model;
    entry.ok = reply.has_value();
    entry.request_bytes = static_cast<int64_t>(*request_bytes);
    entry.duration_ms = duration;
    if (reply) {
        // The model named in the parsed reply replaces the requested one, which stays in the row
        // when the call fails.
        entry.model = reply->model;
        entry.response_bytes = exchanged->bytes;
        entry.tokens_in = reply->tokens_in;
        entry.tokens_out = reply->tokens_out;
    } else {
        entry.error_kind = audit_error_kind(reply.error());
    }
    write_audit(context, entry, sanitize_task_type(input.task_type));
    // Checked after the audit write and before the reply's own error, so an ended session hides
    // both a good answer and a provider failure.
    if (auto session = session_still_open(holder); !session)
        return std::unexpected(session.error());
    if (!reply)
        return std::unexpected(reply.error());
    return ChatOutcome{std::move(*reply), provider, static_cast<uint64_t>(duration)};
}

} // namespace varelix::mindra
