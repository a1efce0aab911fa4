// The two chat exchanges: the local runtime's /api/chat at level N1 and the cloud
// provider's API at level N2. Both run inside the command's blocking job and hold no pooled
// connection while the model answers.
#pragma once

#include "db/tenant.h"
#include "db/tenant_context_holder.h"
#include "mindra/chat.h"
#include "mindra/http_exchange.h"
#include "mindra/settings.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

namespace varelix::mindra {

struct ChatOutcome {
    ChatReply reply;
    std::string provider;
    uint64_t duration_ms = 0;
};

// Sends the conversation to the local runtime; no audit row.
[[nodiscard]] std::expected<ChatOutcome, MindraError> local_chat(MindraChatInput const& input,
                                                               MindraSettings const& settings);

// Sends the conversation to the tenant's cloud provider. Every call that gets past the key
// read and the binding check writes one audit row, success or failure, in the session it
// started in (`context`); when `holder` shows that session ended meanwhile, the row is
// still written and the call answers SessionRequired.
[[nodiscard]] std::expected<ChatOutcome, MindraError> cloud_chat(MindraChatInput const& input,
                                                               MindraSettings const& settings,
                                                               db::TenantContext const& context,
                                                               TenantContextHolder const& holder,
                                                               std::optional<std::string> const& model_override);

// The unreachable texts of the local runtime.
[[nodiscard]] MindraError ollama_unreachable_error(std::string const& base_url, HttpOutcome const& outcome);

// The refused-status texts of /api/chat.
[[nodiscard]] MindraError ollama_status_error(long status, std::string const& body, std::string const& model);

} // namespace varelix::mindra
