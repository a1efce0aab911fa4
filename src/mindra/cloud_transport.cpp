// Shared pieces of the cloud calls.
#include "mindra/cloud_transport.h"

#include "core/unicode_text.h"
#include "logfile/log.h"
#include "mindra/provider_keys.h"
#include "mindra/url_rules.h"

#include <fmt/format.h>

namespace varelix::mindra {

// `text` is used only in the last case, so for 401, 403, 429 and 500-599 the provider's own words
// are not shown. A 404 with body "no such model" gives "Le fournisseur a répondu 404 : no such
// model".
MindraError provider_status_error(long status, std::string const& text) {
    using Cause = MindraError::Cause;
    if (status == 401 || status == 403)
        return MindraError::cloud(
            Cause::Auth, "Clé API refusée par le fournisseur (401/403). Vérifiez que votre clé est valide et active.");
    if (status == 429)
        return MindraError::cloud(Cause::RateLimit, "Limite de débit ou quota atteint (429). Patientez puis réessayez.");
    if (status >= 500 && status <= 599)
        return MindraError::cloud(Cause::Server,
                                  fmt::format("Le fournisseur a renvoyé une erreur serveur ({}).", status));
    return MindraError::cloud(Cause::CloudError,
                              fmt::format("Le fournisseur a répondu {} : {}", status, first_characters(text, 200)));
}

MindraError provider_network_error(HttpOutcome const& outcome) {
    using Cause = MindraError::Cause;
    switch (outcome.failure) {
    case TransportFailure::TimedOut:
        return MindraError::cloud(Cause::Network, "Délai dépassé en contactant le fournisseur cloud.");
    case TransportFailure::Connect:
        return MindraError::cloud(Cause::Network, "Réseau indisponible : impossible de joindre le fournisseur cloud.");
    // Takes every other failure class, so a new TransportFailure value gets this general message
    // until it has a case of its own.
    default: return MindraError::cloud(Cause::Network, "Erreur réseau lors de l'appel cloud.");
    }
}

// A truncated body is dropped rather than quoted, and utf8_lossy comes first because
// first_characters counts on valid UTF-8.
std::string error_body_of(HttpOutcome const& outcome) {
    return outcome.complete() ? utf8_lossy(outcome.body) : std::string();
}

// `optional` softens only ApiKeyMissing; any other read failure is returned as an error even for
// an optional key, so callers can tell "no key stored" from "key not readable".
std::expected<std::optional<SecretBytes>, MindraError> read_key_for_call(std::string const& tenant_hex,
                                                                      std::string_view provider, bool optional) {
    auto key = read_provider_key(tenant_hex, provider);
    if (key)
        return std::optional<SecretBytes>(std::move(*key));
    if (optional && key.error().kind == MindraError::Kind::ApiKeyMissing)
        return std::optional<SecretBytes>();
    return std::unexpected(key.error());
}

void add_key_header(std::vector<std::string>& headers, std::string const& url, std::string_view name,
                    std::string_view prefix, SecretBytes const* key) {
    if (key == nullptr || !is_https_or_loopback(url))
        return;
    std::string line;
    // The exact final length, 2 being for ": ", so the appends never reallocate and leave a piece
    // of the key in freed memory. Name "x-api-key", no prefix and a 40-byte key reserve 9 + 2 + 0
    // + 40 = 51.
    line.reserve(name.size() + 2 + prefix.size() + key->size());
    line.append(name).append(": ").append(prefix).append(key->view());
    // Moved, not copied, so the key line exists once in `headers`, where http_exchange wipes it.
    headers.push_back(std::move(line));
}

int64_t elapsed_ms(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

// Only the presence of a current context matters; it is not compared with the one the call started
// with.
std::expected<void, MindraError> session_still_open(TenantContextHolder const& holder) {
    auto context = holder.tenant_context_current();
    if (!context)
        return std::unexpected(MindraError(context.error()));
    return {};
}

void write_audit(db::TenantContext const& context, AuditEntry const& entry, std::string_view task_type) {
    auto conn = db::tenant_scoped_conn(context);
    // Folds a failed connection and a failed insert into one result, so both end in the same
    // warning and the caller's answer is unaffected.
    std::expected<void, MindraError> written =
        conn ? insert_audit_entry(*conn, entry, task_type) : std::unexpected(MindraError(conn.error()));
    if (!written)
        log::warn("varelix_desktop_lib::mindra::commands", "mindra audit log write failed: {}",
                  written.error().display());
}

} // namespace varelix::mindra
