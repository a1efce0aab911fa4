// The input rules of slide overlays and overlay settings: the size and syntax of an
// overlay's opaque JSON text and the closed list of masters the store keeps.
#pragma once

#include "core/app_error.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace varelix::deckaro {

inline constexpr size_t max_overlay_json_bytes = 1'000'000;

// The masters the store accepts, in the order its refusal lists them; the table's CHECK
// holds the same five.
inline constexpr std::array<std::string_view, 5> master_ids = {"blank", "titleBar", "footerStrip", "cornerAccent",
                                                               "frame"};
// ["blank", "titleBar", "footerStrip", "cornerAccent", "frame"]
[[nodiscard]] std::string master_id_list();

// Index 0 and up (no upper bound); over 1,000,000 bytes, then anything but one JSON value,
// is refused.
[[nodiscard]] std::expected<void, CommandError> check_slide_overlay(int64_t slide_index,
                                                                    std::string_view overlay_json);
// Null (no master) or one of master_ids, byte for byte.
[[nodiscard]] std::expected<void, CommandError> check_master_id(std::optional<std::string> const& master_id);

} // namespace varelix::deckaro
