// The writing profiles a document can have switched on, any subset of the three, and the
// reading and setting of that set. Rows carry no tenant: every access reaches the tenant
// through the document row, and a document in the trash shows no profiles.
#pragma once

#include "core/app_error.h"
#include "db/tenant.h"

#include <expected>
#include <optional>
#include <string_view>
#include <vector>

namespace varelix::scriva {

enum class WritingProfile { Romancier, Influenceur, Academique };

[[nodiscard]] std::string_view writing_profile_id(WritingProfile profile);
// Byte for byte one of the three ids; nothing otherwise.
[[nodiscard]] std::optional<WritingProfile> writing_profile_from_id(std::string_view text);
// For stored texts: InvalidInput "profil SCRIVA inconnu : <text>".
[[nodiscard]] std::expected<WritingProfile, CommandError> parse_writing_profile(std::string_view text);
// The reason the argument reader gives for a text that is none of the three ids.
[[nodiscard]] std::string unknown_profile_reason(std::string_view text);

// Active profiles by activation time; [] for a document that is missing, in the trash or
// another tenant's.
[[nodiscard]] std::expected<std::vector<WritingProfile>, CommandError>
list_active_profiles(db::TenantScopedConn& conn, std::string_view document_id);

// Makes the active set equal the requested one (repetitions collapse): profiles kept stay
// with their activation time, new ones share one time. NotFound "scriva_document <id>
// inexistant ou suppr." unless the document is live and the tenant's. Statements commit one
// by one; answers the list read again.
[[nodiscard]] std::expected<std::vector<WritingProfile>, CommandError>
set_active_profiles(db::TenantScopedConn& conn, std::string_view document_id,
                    std::vector<WritingProfile> const& requested);

} // namespace varelix::scriva
