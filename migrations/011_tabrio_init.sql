-- Spreadsheet store: workbooks, their sheets, sparse cell contents and per-cell
-- formatting kept apart from contents. The store never evaluates formulas; a cell
-- keeps the text typed. Deleting a workbook or sheet cascades to what hangs off it.

CREATE TABLE tabrio_spreadsheets (
    id             TEXT NOT NULL PRIMARY KEY,
    tenant_id      TEXT NOT NULL,
    name           TEXT NOT NULL,
    description    TEXT,
    created_at     INTEGER NOT NULL,
    updated_at     INTEGER NOT NULL,
    last_opened_at INTEGER
) STRICT;

CREATE TABLE tabrio_sheets (
    id             TEXT NOT NULL PRIMARY KEY,
    spreadsheet_id TEXT NOT NULL REFERENCES tabrio_spreadsheets (id) ON DELETE CASCADE,
    tenant_id      TEXT NOT NULL,
    name           TEXT NOT NULL,
    order_index    INTEGER NOT NULL,
    row_count      INTEGER NOT NULL DEFAULT 1000,
    col_count      INTEGER NOT NULL DEFAULT 26,
    created_at     INTEGER NOT NULL,
    updated_at     INTEGER NOT NULL
) STRICT;

CREATE TABLE tabrio_cells (
    sheet_id        TEXT NOT NULL REFERENCES tabrio_sheets (id) ON DELETE CASCADE,
    tenant_id       TEXT NOT NULL,
    "row"           INTEGER NOT NULL CHECK ("row" >= 0),
    col             INTEGER NOT NULL CHECK (col >= 0),
    value           TEXT,
    formatted_value TEXT,
    data_type       TEXT NOT NULL DEFAULT 'text'
                    CHECK (data_type IN ('text', 'number', 'date', 'boolean', 'formula')),
    created_at      INTEGER NOT NULL,
    updated_at      INTEGER NOT NULL,
    PRIMARY KEY (sheet_id, "row", col)
) STRICT;

CREATE TABLE tabrio_cell_metadata (
    sheet_id      TEXT NOT NULL REFERENCES tabrio_sheets (id) ON DELETE CASCADE,
    tenant_id     TEXT NOT NULL,
    "row"         INTEGER NOT NULL CHECK ("row" >= 0),
    col           INTEGER NOT NULL CHECK (col >= 0),
    color_id      INTEGER CHECK (color_id IS NULL OR (color_id >= 1 AND color_id <= 8)),
    bg_color_id   INTEGER CHECK (bg_color_id IS NULL OR (bg_color_id >= 1 AND bg_color_id <= 8)),
    font_weight   TEXT CHECK (font_weight IS NULL OR font_weight IN ('normal', 'bold')),
    font_style    TEXT CHECK (font_style IS NULL OR font_style IN ('normal', 'italic')),
    text_align    TEXT CHECK (text_align IS NULL OR text_align IN ('left', 'center', 'right')),
    number_format TEXT CHECK (number_format IS NULL
                              OR number_format IN ('general', 'number', 'currency', 'percent', 'date')),
    PRIMARY KEY (sheet_id, "row", col)
) STRICT;

CREATE INDEX idx_tabrio_spreadsheets_tenant ON tabrio_spreadsheets (tenant_id);
CREATE INDEX idx_tabrio_sheets_tenant ON tabrio_sheets (tenant_id);
CREATE INDEX idx_tabrio_sheets_spreadsheet ON tabrio_sheets (spreadsheet_id);
CREATE INDEX idx_tabrio_cells_tenant ON tabrio_cells (tenant_id);
CREATE INDEX idx_tabrio_cell_metadata_tenant ON tabrio_cell_metadata (tenant_id);
