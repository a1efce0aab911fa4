// Prompt assembly and the local route of the writing tasks.
#include "mindra/tasks.h"

#include "core/json_depth.h"
#include "core/unicode_text.h"
#include "mindra/chat_client.h"
#include "mindra/url_rules.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <utility>

namespace varelix::mindra {

namespace {

// Builds the prompt of a writing task and runs it on the local runtime, or hands the whole input
// to run_cloud_task at level N2. On the local route, run_mindra_task resolves the runtime, picks
// the model, builds the prompt and lets run_local_task make one blocking exchange and check the
// reply. Each step returns its error at once, so a bad level or input is refused before any
// request is sent. read_reply_with_cap is the shared way to turn an HTTP outcome into text.
constexpr std::chrono::seconds LOCAL_TASK_TIME_LIMIT{180};
constexpr size_t GENERATE_REPLY_CAP = 2'097'152;
constexpr size_t GENERATE_ERROR_CAP = 65'536;
// This bounds the decoded `response` field, while GENERATE_REPLY_CAP bounds the raw JSON around
// it.
constexpr size_t GENERATE_RESPONSE_MAX_BYTES = 524'288;

// An absent or blank target means French. Codes other than "fr" and "en" go into the prompt as
// typed apart from trimming, and the comparison is case-sensitive, so "EN" stays "EN".
std::string language_name(std::optional<std::string> const& target) {
    auto code = target ? trim_white_space(*target) : std::string();
    if (code.empty() || code == "fr")
        return "français";
    if (code == "en")
        return "anglais";
    return code;
}

struct LocalTaskReply {
    std::string text;
    uint64_t duration_ms;
};

// Sends one prompt to /api/generate and accepts the reply only if it is a JSON object marked as
// done, with a text of allowed size. The address is validated here again on each call, because the
// stored setting is just text.
std::expected<LocalTaskReply, MindraError> run_local_task(std::string const& base_url, std::string const& model,
                                                         TaskPrompt const& prompt) {
    // The steady clock keeps the duration right if the system time changes. It starts before the
    // checks, so the result covers the whole call and not only the exchange.
    auto start = std::chrono::steady_clock::now();
    auto base = validate_ollama_url(base_url);
    if (!base)
        return std::unexpected(MindraError::invalid_input(base.error()));
    auto trimmed_model = trim_white_space(model);
    if (trimmed_model.empty())
        return std::unexpected(MindraError::invalid_input("modèle Ollama vide"));
    nlohmann::ordered_json body = {{"model", trimmed_model}, {"prompt", prompt.user}};
    // The field is left out when there is no system text, which is the case for Free tasks.
    if (prompt.system)
        body["system"] = *prompt.system;
    // Streaming is turned off so that the reply is a single JSON object, which the one parse below
    // relies on.
    body["stream"] = false;
    HttpRequest request;
    request.url = *base + "/api/generate";
    // With the replace handler, invalid UTF-8 in the prompt becomes U+FFFD. The default handler
    // would throw instead.
    request.body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    request.time_limit = LOCAL_TASK_TIME_LIMIT;
    request.ignore_proxy = true;
    request.success_cap = GENERATE_REPLY_CAP;
    request.error_cap = GENERATE_ERROR_CAP;
    auto outcome = http_exchange(request);
    if (!outcome.sent())
        return std::unexpected(ollama_unreachable_error(*base, outcome));
    // This must come before the general status test, which would otherwise catch 404 and lose the
    // install hint.
    if (outcome.status == 404)
        return std::unexpected(MindraError::unavailable(fmt::format(
            "Modèle « {} » introuvable côté Ollama. Installez-le : `ollama pull {}`.", trimmed_model, trimmed_model)));
    if (!outcome.success()) {
        // An error body that is too long or unreadable becomes empty text, so the status is still
        // reported. At most 300 characters of it are quoted.
        auto text = read_reply_with_cap(outcome, GENERATE_ERROR_CAP).value_or("");
        return std::unexpected(MindraError::unavailable(
            fmt::format("Ollama a répondu {} : {}", status_line(outcome.status), first_characters(text, 300))));
    }
    auto text = read_reply_with_cap(outcome, GENERATE_REPLY_CAP);
    if (!text)
        return std::unexpected(text.error());
    // Text nested too deeply is never parsed; it becomes a discarded value and is reported as
    // unreadable JSON.
    auto reply = json_nesting_exceeds(*text) ? nlohmann::json(nlohmann::json::value_t::discarded)
                                             : nlohmann::json::parse(*text, nullptr, false);
    auto invalid = [](std::string const& why) {
        return std::unexpected(MindraError::unavailable(fmt::format("réponse /api/generate invalide: {}", why)));
    };
    if (reply.is_discarded())
        return invalid("JSON illisible");
    if (!reply.is_object())
        return invalid("objet JSON attendu");
    std::string response;
    // A missing `response` leaves the text empty here; run_mindra_task then refuses it as a reply
    // without text.
    if (reply.contains("response")) {
        if (!reply["response"].is_string())
            return invalid("`response` doit être un texte");
        response = reply["response"].get<std::string>();
    }
    // A reply without `done` counts as unfinished and is refused, so a cut-off text is not passed
    // on as complete.
    bool done = false;
    if (reply.contains("done")) {
        if (!reply["done"].is_boolean())
            return invalid("`done` doit être un booléen");
        done = reply["done"].get<bool>();
    }
    if (!done)
        return std::unexpected(
            MindraError::unavailable("réponse Ollama incomplète (done=false en mode non-stream)"));
    // A reply can fit the 2,097,152-byte cap and still fail here: a `response` of 600,000 bytes is
    // over 524,288.
    if (response.size() > GENERATE_RESPONSE_MAX_BYTES)
        return std::unexpected(MindraError::internal(fmt::format("réponse Ollama trop longue ({} bytes, max {})",
                                                                 response.size(), GENERATE_RESPONSE_MAX_BYTES)));
    auto duration = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    return LocalTaskReply{std::move(response), static_cast<uint64_t>(duration.count())};
}

} // namespace

char const* task_name(MindraTaskKind kind) {
    switch (kind) {
    case MindraTaskKind::Summarize: return "summarize";
    case MindraTaskKind::Rewrite: return "rewrite";
    case MindraTaskKind::Translate: return "translate";
    case MindraTaskKind::Free: return "free";
    }
    std::unreachable();
}

// Trims the input before testing and measuring it, so surrounding blanks neither pass as text nor
// count towards the limit. Exactly 32,768 characters are accepted and 32,769 are refused.
std::expected<TaskPrompt, MindraError> build_task_prompt(MindraTaskInput const& input) {
    auto text = trim_white_space(input.input);
    if (text.empty())
        return std::unexpected(MindraError::invalid_input("texte d'entrée vide"));
    auto characters = count_characters(text);
    if (characters > TASK_INPUT_MAX_CHARACTERS)
        return std::unexpected(MindraError::invalid_input(
            fmt::format("texte trop long ({} caractères, max {})", characters, TASK_INPUT_MAX_CHARACTERS)));
    switch (input.task) {
    case MindraTaskKind::Summarize:
        return TaskPrompt{"Tu es un assistant d'écriture précis et sobre. Réponds dans la langue du texte fourni. Pas "
                          "de préambule, pas de conclusion hors sujet.",
                          fmt::format("Résume le texte suivant en 3 à 5 points essentiels (liste à puces) :\n\n{}", text)};
    case MindraTaskKind::Rewrite: {
        // A blank tone is treated like an absent one, and both fall back to "plus clair".
        auto tone = input.tone ? trim_white_space(*input.tone) : std::string();
        return TaskPrompt{
            "Tu es un assistant d'écriture précis et sobre. Réponds uniquement avec le texte réécrit, sans commentaire.",
            fmt::format("Réécris le texte suivant dans un style {} :\n\n{}", tone.empty() ? "plus clair" : tone, text)};
    }
    case MindraTaskKind::Translate:
        return TaskPrompt{"Tu es un traducteur professionnel. Réponds uniquement avec la traduction, sans commentaire.",
                          fmt::format("Traduis le texte suivant en {} :\n\n{}", language_name(input.target_lang), text)};
    // The user's text is the entire prompt, with no instruction added.
    case MindraTaskKind::Free: return TaskPrompt{std::nullopt, text};
    }
    std::unreachable();
}

std::expected<std::string, MindraError> read_reply_with_cap(HttpOutcome const& outcome, size_t cap) {
    // Length is tested before transport failure, so a reply that is over the cap is reported as
    // too long even if a failure was recorded as well.
    if (outcome.too_long || outcome.body.size() > cap)
        return std::unexpected(MindraError::unavailable(fmt::format("réponse trop longue (plus de {} octets)", cap)));
    if (outcome.failure != TransportFailure::None)
        return std::unexpected(MindraError::unavailable(fmt::format("lecture de la réponse : {}", outcome.failure_text)));
    // Invalid bytes are converted instead of refused, so callers go on with text that may differ
    // from the raw body.
    return utf8_lossy(outcome.body);
}

std::expected<MindraTaskResult, MindraError> run_mindra_task(MindraTaskInput const& input,
                                                           MindraSettings const& settings,
                                                           db::TenantContext const& context,
                                                           TenantContextHolder const& holder) {
    // N2 has to leave first, because local_runtime_settings refuses that level. N0 is refused by
    // the same function just below.
    if (settings.level == MindraLevel::N2)
        return run_cloud_task(input, settings, context, holder);
    auto runtime = local_runtime_settings(settings);
    if (!runtime)
        return std::unexpected(runtime.error());
    auto model = runtime->model;
    // A blank override is ignored, so the model from the settings stays in use.
    if (input.model_override && !trim_white_space(*input.model_override).empty())
        model = trim_white_space(*input.model_override);
    auto prompt = build_task_prompt(input);
    if (!prompt)
        return std::unexpected(prompt.error());
    auto reply = run_local_task(runtime->base_url, model, *prompt);
    if (!reply)
        return std::unexpected(reply.error());
    // Blank output is an error, so a successful result always holds some text. The trimmed form is
    // what the caller receives.
    auto output = trim_white_space(reply->text);
    if (output.empty())
        return std::unexpected(MindraError::unavailable("réponse Ollama sans texte"));
    return MindraTaskResult{std::move(output), std::move(model), reply->duration_ms};
}

} // namespace varelix::mindra
