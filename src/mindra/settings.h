// The tenant's assistant settings (level and provider configuration, stored as the front
// end sent it) and the single place that turns them into the provider of a call: the
// cloud provider of level N2, or the local runtime of level N1.
#pragma once

#include "db/tenant.h"
#include "mindra/mindra_error.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace varelix::mindra {

enum class MindraLevel { N0, N1, N2 };
[[nodiscard]] char const* level_text(MindraLevel level);

struct MindraSettings {
    MindraLevel level = MindraLevel::N0;
    std::optional<std::string> providers_json;
    int64_t updated_at = 0;
};

struct MindraSettingsInput {
    MindraLevel level = MindraLevel::N0;
    std::optional<std::string> providers_json;
};

inline constexpr size_t PROVIDERS_JSON_MAX_BYTES = 65536;

enum class CloudProviderKind { Anthropic, OpenRouter, OpenAiCompatible };
[[nodiscard]] char const* provider_name(CloudProviderKind kind);
// Trimmed and lower-cased; InvalidInput naming the text otherwise.
[[nodiscard]] std::expected<CloudProviderKind, MindraError> parse_cloud_provider(std::string_view text);

struct ResolvedCloudProvider {
    CloudProviderKind provider;
    std::string model;
    std::optional<std::string> base_url; // OpenAI-compatible only, rebuilt from its checked parse
    bool base_is_local = false;
};

// The tenant's row, or {N0, none, 0}; DatabaseError on a statement or column failure.
[[nodiscard]] std::expected<MindraSettings, MindraError> load_mindra_settings(db::TenantScopedConn& conn);
// Checks the configuration text (size, JSON, and at N2 an OpenAI-compatible server), then
// replaces the tenant's row whole. A refusal writes nothing.
[[nodiscard]] std::expected<MindraSettings, MindraError> save_mindra_settings(db::TenantScopedConn& conn,
                                                                             MindraSettingsInput const& input);

// The cloud provider of an N2 call; no input or output.
[[nodiscard]] std::expected<ResolvedCloudProvider, MindraError> resolve_cloud_provider(MindraSettings const& settings);

struct LocalRuntime {
    std::string base_url;
    std::string model;
};
inline constexpr std::string_view DEFAULT_OLLAMA_URL = "http://localhost:11434";
// The local runtime of an N1 call (defaults filled); LevelNotAvailable at N0 and N2.
[[nodiscard]] std::expected<LocalRuntime, MindraError> local_runtime_settings(MindraSettings const& settings);

// The refusal of level N0, shared by every route.
[[nodiscard]] MindraError assistant_off_error();

} // namespace varelix::mindra
