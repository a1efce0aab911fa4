// Document records: the row mapping.
#include "scriva/document.h"

#include "db/read_columns.h"

namespace varelix::scriva {

// Fills the record by position, so these arguments must follow document_columns and not the
// struct, where color_hex sits beside color_id instead of last.
std::expected<Document, AppError> map_document_row(db::Row const& row) {
    Document d;
    auto read = db::read_columns(row, d.id, d.title, d.content_json, d.content_text, d.color_id, d.created_at,
                                 d.updated_at, d.deleted_at, d.page_properties, d.color_hex);
    if (!read)
        return std::unexpected(read.error());
    return d;
}

} // namespace varelix::scriva
