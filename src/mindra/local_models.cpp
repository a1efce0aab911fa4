// The local model list over /api/tags.
#include "mindra/local_models.h"

#include "core/json_depth.h"
#include "core/unicode_text.h"
#include "mindra/chat_client.h"
#include "mindra/http_exchange.h"
#include "mindra/tasks.h"
#include "mindra/url_rules.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace varelix::mindra {

namespace {
// Picks the address of the local runtime, asks it for its installed models and returns their
// names. Choosing and checking are separate: local_models_address only selects a text, and
// list_local_models passes that text through validate_ollama_url before sending anything. A
// refused address ends as InvalidInput with no request made, and a malformed reply ends as
// ProviderUnavailable.
constexpr std::chrono::seconds TAGS_TIME_LIMIT{5};
constexpr size_t TAGS_REPLY_CAP = 524'288;
} // namespace

std::string local_models_address(std::optional<std::string> const& base_url, MindraSettings const* settings) {
    if (base_url) {
        auto trimmed = trim_white_space(*base_url);
        if (!trimmed.empty())
            return trimmed;
    }
    // `settings` may be null, which skips straight to the default address.
    if (settings != nullptr && settings->providers_json) {
        // With exceptions turned off, unreadable text gives a discarded value. That case, a
        // missing key and a value that is not a string all fall through to the default.
        auto root = nlohmann::json::parse(*settings->providers_json, nullptr, false);
        nlohmann::json::json_pointer at("/ollama/base_url");
        if (!root.is_discarded() && root.contains(at) && root.at(at).is_string())
            return root.at(at).get<std::string>();
    }
    return std::string(DEFAULT_OLLAMA_URL);
}

std::expected<std::vector<std::string>, MindraError> list_local_models(std::string const& address) {
    auto base = validate_ollama_url(address);
    if (!base)
        return std::unexpected(MindraError::invalid_input(base.error()));
    HttpRequest request;
    request.url = *base + "/api/tags";
    request.post = false;
    request.time_limit = TAGS_TIME_LIMIT;
    request.ignore_proxy = true;
    request.success_cap = TAGS_REPLY_CAP;
    // The error message uses only the status line, so no error body is needed.
    request.error_cap = 0;
    auto outcome = http_exchange(request);
    if (!outcome.sent())
        return std::unexpected(ollama_unreachable_error(*base, outcome));
    if (!outcome.success())
        return std::unexpected(
            MindraError::unavailable(fmt::format("Ollama a répondu {} sur /api/tags", status_line(outcome.status))));
    auto text = read_reply_with_cap(outcome, TAGS_REPLY_CAP);
    if (!text)
        return std::unexpected(text.error());
    auto invalid = [](std::string const& why) {
        return std::unexpected(MindraError::unavailable(fmt::format("réponse /api/tags invalide: {}", why)));
    };
    // Nesting is measured before parsing, so over-deep text never reaches the parser. The
    // discarded value sends it down the same path as unreadable JSON.
    auto reply = json_nesting_exceeds(*text) ? nlohmann::json(nlohmann::json::value_t::discarded)
                                             : nlohmann::json::parse(*text, nullptr, false);
    if (reply.is_discarded() || !reply.is_object())
        return invalid("objet JSON attendu");
    std::vector<std::string> names;
    // A missing `models` counts as an empty list, not as an error.
    if (!reply.contains("models"))
        return names;
    if (!reply["models"].is_array())
        return invalid("`models` doit être une liste");
    // One bad entry fails the whole call, so a caller never receives a partial list.
    for (auto const& model : reply["models"]) {
        if (!model.is_object() || !model.contains("name"))
            return invalid("champ `name` manquant");
        if (!model["name"].is_string())
            return invalid("`name` doit être un texte");
        names.push_back(model["name"].get<std::string>());
    }
    return names;
}

} // namespace varelix::mindra
