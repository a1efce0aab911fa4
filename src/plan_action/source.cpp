// The source row mapping.
#include "plan_action/source.h"

#include "db/read_columns.h"

namespace varelix::plan_action {

// Turns one row into an ActionSource by position: the targets follow the order of
// s_source_columns, and a failed read yields the error instead of a record.
std::expected<ActionSource, AppError> map_source_row(db::Row const& row) {
    ActionSource s;
    auto read = db::read_columns(row, s.action_id, s.source_type, s.source_id, s.source_label, s.source_deep_link,
                                 s.source_removed_at, s.is_primary, s.created_at);
    if (!read)
        return std::unexpected(read.error());
    return s;
}

} // namespace varelix::plan_action
