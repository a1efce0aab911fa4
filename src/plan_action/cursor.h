// The position a page of the action listing ends at, handed to the front end as the lower-
// case hexadecimal of a compact JSON object {sort, last_sort_value, last_id}: opaque to
// it, valid across sessions, carrying neither filter nor tenant.
#pragma once

#include "plan_action/listing.h"

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace varelix::plan_action {

struct Cursor {
    ListActionsSort sort = ListActionsSort::PriorityDesc;
    int64_t last_sort_value = 0;
    std::string last_id;
};

[[nodiscard]] std::string write_cursor(Cursor const& cursor);

// InvalidCursor "hex decode: …", "utf8 decode: …" or "json decode: …", in that order of
// checks. A last_sort_value that is no 64-bit integer reads as 0.
[[nodiscard]] std::expected<Cursor, PlanActionError> read_cursor(std::string_view text);

} // namespace varelix::plan_action
