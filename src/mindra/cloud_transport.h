// What the cloud calls share: the key read with its binding check, the request headers
// (a key is sent only over https or to loopback), the reply reading with its caps and the
// error texts of a refused status or a failed transport, each with its audit cause.
#pragma once

#include "core/secret.h"
#include "db/tenant.h"
#include "db/tenant_context_holder.h"
#include "mindra/audit_log.h"
#include "mindra/http_exchange.h"
#include "mindra/mindra_error.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varelix::mindra {

[[nodiscard]] MindraError provider_status_error(long status, std::string const& text);
[[nodiscard]] MindraError provider_network_error(HttpOutcome const& outcome);

// The error body of a refused status: empty when unreadable or over its cap.
[[nodiscard]] std::string error_body_of(HttpOutcome const& outcome);

// The key of the provider read for one call; none when `optional` and nothing is stored.
[[nodiscard]] std::expected<std::optional<SecretBytes>, MindraError> read_key_for_call(std::string const& tenant_hex,
                                                                                    std::string_view provider,
                                                                                    bool optional);

// Adds "name: value" with the key to `headers` only when `url` is https or loopback.
void add_key_header(std::vector<std::string>& headers, std::string const& url, std::string_view name,
                    std::string_view prefix, SecretBytes const* key);

// Milliseconds since `start`, truncated.
[[nodiscard]] int64_t elapsed_ms(std::chrono::steady_clock::time_point start);

// Fails (SessionRequired) when the session the call started in has ended.
[[nodiscard]] std::expected<void, MindraError> session_still_open(TenantContextHolder const& holder);

// Writes the entry with a fresh connection of the session the call started in, so a row is
// written even when the session ends during the call; a failure is logged, never answered.
void write_audit(db::TenantContext const& context, AuditEntry const& entry, std::string_view task_type);

} // namespace varelix::mindra
