// The explorer's calling convention: argument readers for its records and choices, and the
// JSON forms of its replies, keys in their fixed order. Included by commands.cpp only.
#pragma once

#include "foldane/descendants.h"
#include "foldane/disks.h"
#include "foldane/file_category.h"
#include "foldane/flat_view.h"
#include "foldane/folder_colors.h"
#include "foldane/folder_listing.h"
#include "foldane/foldane_error.h"
#include "foldane/saved_signatures.h"
#include "foldane/search.h"
#include "ipc/args.h"
#include "ipc/tenant_job.h"

#include <nlohmann/json.hpp>

#include <expected>
#include <string_view>

namespace varelix {

// Explorer commands answer a closed session as SessionRequired and a failed job as
// Internal "task join: …".
template <>
struct TenantWire<foldane::FoldaneError> {
    static constexpr JoinFailure join_failure = JOIN_FAILURE;
};

} // namespace varelix

namespace varelix::foldane {

// {"kind", "value"} in either order (other keys ignored), or [kind, value]; "value" is text
// for "disk" and "folder_recursive" and must be absent or null for "all_disks".
[[nodiscard]] std::expected<SearchScope, ArgError> read_search_scope(Args const& args, std::string_view key);
// Exactly one of the wire names, lower case.
[[nodiscard]] std::expected<FileCategory, ArgError> read_category(Args const& args, std::string_view key);
[[nodiscard]] std::expected<FlatViewSortBy, ArgError> read_sort_by(Args const& args, std::string_view key);
[[nodiscard]] std::expected<FlatViewSortDir, ArgError> read_sort_dir(Args const& args, std::string_view key);
// {"name": text, "dataUrl": text, "ratio": number}; other members ignored.
[[nodiscard]] std::expected<SignatureInput, ArgError> read_signature_input(Args const& args, std::string_view key);

[[nodiscard]] nlohmann::ordered_json fs_entry_json(FsEntry const& entry);
// Takes the listing whole: its texts move into the answer.
[[nodiscard]] nlohmann::ordered_json scan_result_json(ScanResult result);
[[nodiscard]] nlohmann::ordered_json search_hit_json(SearchHit const& hit);
[[nodiscard]] nlohmann::ordered_json flat_view_result_json(FlatViewResult const& result);
[[nodiscard]] nlohmann::ordered_json folder_color_json(FolderColor const& color);
[[nodiscard]] nlohmann::ordered_json descendant_counts_json(DescendantCounts const& counts);
[[nodiscard]] nlohmann::ordered_json color_apply_result_json(ColorApplyResult const& result);
[[nodiscard]] nlohmann::ordered_json cloud_folder_json(CloudFolder const& folder);

} // namespace varelix::foldane
