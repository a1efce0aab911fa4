// Version payloads made from the store (see payload_build.h).
#include "tabrio/versions/payload_build.h"

#include "tabrio/cell_text.h"
#include "tabrio/cells.h"
#include "tabrio/settings.h"
#include "tabrio/sheets.h"
#include "tabrio/spreadsheets.h"
#include "tabrio/tabrio_error.h"
#include "tabrio/versions/snapshot_payload.h"
#include "tabrio/workbook_extras.h"

#include <blake3.h>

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
    auto extras = collect_sheet_extras(conn, parts.sheets);
    if (!extras)
        return std::unexpected(extras.error());
    parts.cell_metadata = std::move(extras->cell_metadata);
    parts.sheet_settings = std::move(extras->sheet_settings);
    auto settings = tabrio_get_settings(conn, SettingOwner::Spreadsheet, spreadsheet_id);
    if (!settings)
        return std::unexpected(settings.error());
    parts.spreadsheet_settings = std::move(*settings);
    return parts;
}

// The cells are written straight from the rows the store reads, without making records of
// them; the text in the making goes to `put` whenever it holds a piece.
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
    for (auto const& sheet : parts.sheets) {
        if (sheet.id.empty())
            return std::nullopt;
        bool as_stored = true;
        auto walked = tabrio_each_stored_cell(conn, sheet.id, std::nullopt, [&](db::RowView const& row) {
            auto cell = stored_cell_fields(row);
            as_stored = cell.has_value() && (text.cell(*cell), !text.failed());
            if (!as_stored || text.written().size() < PIECE_BYTES)
                return as_stored;
            bool const handed = hand_on(text.written());
            text.forget_written();
            return handed;
        });
        if (!walked)
            return std::unexpected(walked.error());
        if (refused)
            return std::unexpected(std::move(*refused));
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
    for (auto const& sheet : parts.sheets) {
        auto listed = tabrio_list_cells(conn, sheet.id, std::nullopt);
        if (!listed)
            return std::unexpected(listed.error());
        parts.cells.insert(parts.cells.end(), std::make_move_iterator(listed->begin()),
                           std::make_move_iterator(listed->end()));
    }
    return write_snapshot_payload_json(parts);
}

} // namespace varelix::tabrio
