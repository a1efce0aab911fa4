// The document module's wire: reading its records out of a command's arguments (failures
// are the dispatcher's invalid-args texts) and its JSON forms. Included by the commands
// only; the records and operations know neither JSON nor Args.
#pragma once

#include "ipc/args.h"
#include "scriva/document.h"
#include "scriva/document_snapshot.h"
#include "scriva/profiles/writing_profile.h"

#include <nlohmann/json.hpp>

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace varelix::scriva {

// The `input` and `patch` arguments.
[[nodiscard]] std::expected<DocumentInput, ArgError> read_document_input(Args const& args, std::string_view key);
[[nodiscard]] std::expected<DocumentPatch, ArgError> read_document_patch(Args const& args, std::string_view key);
[[nodiscard]] std::expected<DocumentSnapshotInput, ArgError> read_snapshot_input(Args const& args,
                                                                                 std::string_view key);
// A list of profile ids, read as a closed choice: a text that is none of the three ends the
// call at argument reading.
[[nodiscard]] std::expected<std::vector<WritingProfile>, ArgError> read_profiles(Args const& args,
                                                                                 std::string_view key);

// {id, title, content_json, content_text, color_id, color_hex, created_at, updated_at,
// deleted_at, page_properties}, every key present, null for an absent member.
[[nodiscard]] nlohmann::ordered_json document_json(Document const& document);
// {id, document_id, title, content_json, content_text, label, snapshot_at, kind}.
[[nodiscard]] nlohmann::ordered_json snapshot_json(DocumentSnapshot const& snapshot);
// The profile's id ("romancier", "influenceur", "academique").
[[nodiscard]] std::string profile_json(WritingProfile profile);

} // namespace varelix::scriva
