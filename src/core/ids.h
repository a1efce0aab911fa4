// Identifiers of new rows: UUID version 7 (time-ordered) written as 32 lower-case hex
// characters, and the hex form of 16-byte ids kept as blobs by the oldest tables.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace varelix {

using Uuid = std::array<uint8_t, 16>;

// Each id this process draws sorts after the one before, even within a millisecond.
[[nodiscard]] Uuid new_uuid_v7();
[[nodiscard]] Uuid new_uuid_v4(); // random, for identifiers that must not reveal a time
[[nodiscard]] Uuid uuid_v7_at(int64_t unix_ms); // with fresh random bits; for tests and ordering
[[nodiscard]] std::string new_id();            // hex of new_uuid_v7()
// Ids for many rows written together, their random bits drawn at once; ascending like those
// of new_uuid_v7, so an index on the id grows at its end.
[[nodiscard]] std::vector<Uuid> new_uuids_v7(size_t count);

[[nodiscard]] std::string to_hex(std::span<uint8_t const> bytes);
// 0 to 15 for a hex digit of either case, -1 for any other character.
[[nodiscard]] int hex_digit_value(char c);
// Either case accepted; nothing when the text is not exactly an even run of hex digits.
[[nodiscard]] std::optional<std::string> from_hex(std::string_view text);
[[nodiscard]] std::optional<Uuid> uuid_from_hex(std::string_view text); // 32 hex digits
// "0190c1e2-…" (36 characters, lower case)
[[nodiscard]] std::string hyphenated(Uuid const& id);

} // namespace varelix
