-- Named cell ranges of a workbook. A name is unique within its workbook, compared
-- byte for byte; a range scoped to a sheet goes with that sheet.

CREATE TABLE tabrio_named_ranges (
    id             TEXT NOT NULL PRIMARY KEY,
    tenant_id      TEXT NOT NULL,
    spreadsheet_id TEXT NOT NULL REFERENCES tabrio_spreadsheets (id) ON DELETE CASCADE,
    sheet_id       TEXT REFERENCES tabrio_sheets (id) ON DELETE CASCADE,
    name           TEXT NOT NULL,
    range_ref      TEXT NOT NULL,
    description    TEXT,
    created_at     INTEGER NOT NULL,
    updated_at     INTEGER NOT NULL
) STRICT;

CREATE INDEX idx_tabrio_named_ranges_tenant ON tabrio_named_ranges (tenant_id);
CREATE INDEX idx_tabrio_named_ranges_spreadsheet ON tabrio_named_ranges (spreadsheet_id);
CREATE UNIQUE INDEX uq_tabrio_named_ranges_name ON tabrio_named_ranges (tenant_id, spreadsheet_id, name);
