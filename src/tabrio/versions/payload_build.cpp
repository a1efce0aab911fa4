// Version payloads made from the store (see payload_build.h).
#include "tabrio/versions/payload_build.h"

#include "tabrio/cell_metadata.h"
#include "tabrio/cell_text.h"
#include "tabrio/cells.h"
#include "tabrio/settings.h"
#include "tabrio/sheets.h"
#include "tabrio/spreadsheets.h"
#include "tabrio/tabrio_error.h"
#include "tabrio/versions/snapshot_payload.h"

#include <blake3.h>

#include <utility>

namespace varelix::tabrio {

namespace {

// Pieces of this size keep the text in the making small and the calls to `put` few.
constexpr size_t PIECE_BYTES = size_t{1} << 20;

// Hashes the content of the pieces as they go by: the first piece holds the "spreadsheet"
// member, which is left out.
class PieceCounter {
public:
    explicit PieceCounter(size_t content_from) : m_skip(content_from) { blake3_hasher_init(&m_hasher); }
    void add(std::string_view piece) {
        m_bytes += static_cast<int64_t>(piece.size());
        auto skipped = std::min(m_skip, piece.size());
        m_skip -= skipped;
        blake3_hasher_update(&m_hasher, piece.data() + skipped, piece.size() - skipped);
    }
    PayloadPieces done() {
        PayloadPieces out;
        out.bytes = m_bytes;
        blake3_hasher_finalize(&m_hasher, out.content.data(), out.content.size());
        return out;
    }

private:
    blake3_hasher m_hasher{};
    size_t m_skip;
    int64_t m_bytes = 0;
};

} // namespace

// A quote inside a string is escaped, so the first `,"sheets":[` of such a payload is the
// boundary between the two members.
std::optional<std::string_view> content_text(std::string_view payload) {
    constexpr std::string_view head = "{\"spreadsheet\":{";
    constexpr std::string_view boundary = ",\"sheets\":[";
    if (!payload.starts_with(head))
        return std::nullopt;
    auto at = payload.find(boundary);
    if (at == std::string_view::npos)
        return std::nullopt;
    return payload.substr(at);
}

ContentHash hash_of(std::string_view text) {
    blake3_hasher hasher;
    blake3_hasher_init(&hasher);
    blake3_hasher_update(&hasher, text.data(), text.size());
    ContentHash digest{};
    blake3_hasher_finalize(&hasher, digest.data(), digest.size());
    return digest;
}

std::expected<Spreadsheet, CommandError> stamped_workbook(db::TenantScopedConn& conn, std::string_view spreadsheet_id) {
    auto opened = tabrio_get_spreadsheet(conn, spreadsheet_id);
    if (!opened)
        return std::unexpected(opened.error());
    if (!*opened)
        return std::unexpected(not_found_id(spreadsheet_id));
    return std::move((*opened)->spreadsheet);
}

std::expected<SnapshotPayload, CommandError> read_payload_parts(db::TenantScopedConn& conn, Spreadsheet workbook) {
    SnapshotPayload parts;
    parts.spreadsheet = std::move(workbook);
    auto const& spreadsheet_id = parts.spreadsheet.id;
    auto sheets = tabrio_list_sheets(conn, spreadsheet_id);
    if (!sheets)
        return std::unexpected(sheets.error());
    parts.sheets = std::move(*sheets);
    // The formatting is written from the store's rows with the cells; the sheets' settings
    // are few and kept.
    parts.sheet_settings.emplace();
    for (auto const& sheet : parts.sheets) {
        auto settings = tabrio_get_settings(conn, SettingOwner::Sheet, sheet.id);
        if (!settings)
            return std::unexpected(settings.error());
        for (auto& setting : *settings)
            parts.sheet_settings->push_back({sheet.id, std::move(setting.key), std::move(setting.value_json)});
    }
    auto settings = tabrio_get_settings(conn, SettingOwner::Spreadsheet, spreadsheet_id);
    if (!settings)
        return std::unexpected(settings.error());
    parts.spreadsheet_settings = std::move(*settings);
    return parts;
}

// The cells and formatting are written straight from the rows the store reads, without
// holding their records; the text in the making goes to `put` whenever it holds a piece.
std::expected<std::optional<PayloadPieces>, CommandError> write_payload_pieces(db::TenantScopedConn& conn,
                                                                               SnapshotPayload const& parts,
                                                                               PieceSink const& put) {
    SnapshotPayloadText text(parts.spreadsheet, parts.sheets, PIECE_BYTES + PIECE_BYTES / 4);
    PieceCounter counter(text.content_from());
    std::optional<CommandError> refused;
    auto hand_on = [&](std::string_view piece) {
        counter.add(piece);
        if (auto taken = put(piece); !taken)
            refused = std::move(taken.error());
        return !refused;
    };
    // After each row: false to stop the walk, when the row could not be written as it is
    // (`written` false) or a full piece could not be handed on.
    bool as_stored = true;
    auto row_written = [&](bool written) {
        as_stored = written && !text.failed();
        if (!as_stored || text.written().size() < PIECE_BYTES)
            return as_stored;
        bool const handed = hand_on(text.written());
        text.forget_written();
        return handed;
    };
    // A walk's own failure, then that of `put`; nothing when the rows were all written or
    // one must be read as a record.
    auto after_walk = [&](std::expected<void, CommandError> walked) -> std::optional<CommandError> {
        if (!walked)
            return std::move(walked.error());
        return std::exchange(refused, std::nullopt);
    };
    for (auto const& sheet : parts.sheets) {
        if (sheet.id.empty())
            return std::nullopt;
        auto walked = tabrio_each_stored_cell(conn, sheet.id, std::nullopt, [&](db::RowView const& row) {
            auto cell = stored_cell_fields(row);
            if (cell)
                text.cell(*cell);
            return row_written(cell.has_value());
        });
        if (auto failed = after_walk(std::move(walked)))
            return std::unexpected(std::move(*failed));
        if (!as_stored)
            return std::nullopt;
    }
    text.begin_formatting();
    for (auto const& sheet : parts.sheets) {
        auto walked = tabrio_each_cell_metadata(conn, sheet.id, [&](CellMetadata const& metadata) {
            text.formatting(metadata);
            return row_written(true);
        });
        if (auto failed = after_walk(std::move(walked)))
            return std::unexpected(std::move(*failed));
        if (!as_stored)
            return std::nullopt;
    }
    auto rest = text.finish(parts);
    if (!rest)
        return std::unexpected(rest.error());
    if (!hand_on(*rest))
        return std::unexpected(std::move(*refused));
    return counter.done();
}

std::expected<std::string, CommandError> payload_from_records(db::TenantScopedConn& conn, SnapshotPayload& parts) {
    parts.cells.clear();
    parts.cell_metadata.emplace();
    for (auto const& sheet : parts.sheets) {
        auto listed = tabrio_list_cells(conn, sheet.id, std::nullopt);
        if (!listed)
            return std::unexpected(listed.error());
        parts.cells.insert(parts.cells.end(), std::make_move_iterator(listed->begin()),
                           std::make_move_iterator(listed->end()));
    }
    for (auto const& sheet : parts.sheets) {
        auto formatting = tabrio_get_cell_metadata(conn, sheet.id, std::nullopt);
        if (!formatting)
            return std::unexpected(formatting.error());
        parts.cell_metadata->insert(parts.cell_metadata->end(), std::make_move_iterator(formatting->begin()),
                                    std::make_move_iterator(formatting->end()));
    }
    return write_snapshot_payload_json(parts);
}

} // namespace varelix::tabrio
