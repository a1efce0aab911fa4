// The one-shot writing tasks (summarise, rewrite, translate, free): the prompt built from
// fixed French instructions, sent to the local runtime's /api/generate at level N1 or to
// the cloud provider at level N2. A reply with no text is refused on every route.
#pragma once

#include "db/tenant.h"
#include "db/tenant_context_holder.h"
#include "mindra/http_exchange.h"
#include "mindra/mindra_error.h"
#include "mindra/settings.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

namespace varelix::mindra {

enum class MindraTaskKind { Summarize, Rewrite, Translate, Free };
[[nodiscard]] char const* task_name(MindraTaskKind kind);

struct MindraTaskInput {
    MindraTaskKind task = MindraTaskKind::Free;
    std::string input;
    std::optional<std::string> tone;
    std::optional<std::string> target_lang;
    std::optional<std::string> model_override;
};

struct TaskPrompt {
    std::optional<std::string> system;
    std::string user;
};

struct MindraTaskResult {
    std::string output;
    std::string model;
    uint64_t duration_ms = 0;
};

inline constexpr size_t TASK_INPUT_MAX_CHARACTERS = 32768;

[[nodiscard]] std::expected<TaskPrompt, MindraError> build_task_prompt(MindraTaskInput const& input);

// The body of a reply read within `cap`: ProviderUnavailable when over the cap or unreadable.
[[nodiscard]] std::expected<std::string, MindraError> read_reply_with_cap(HttpOutcome const& outcome, size_t cap);

// Routes by level: N0 refuses, N1 runs locally, N2 in the cloud.
[[nodiscard]] std::expected<MindraTaskResult, MindraError> run_mindra_task(MindraTaskInput const& input,
                                                                         MindraSettings const& settings,
                                                                         db::TenantContext const& context,
                                                                         TenantContextHolder const& holder);

[[nodiscard]] std::expected<MindraTaskResult, MindraError> run_cloud_task(MindraTaskInput const& input,
                                                                        MindraSettings const& settings,
                                                                        db::TenantContext const& context,
                                                                        TenantContextHolder const& holder);

} // namespace varelix::mindra
