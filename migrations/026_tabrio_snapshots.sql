-- Saved versions of workbooks: the whole workbook payload as it stood, the workbook's
-- name at that time and an optional label. Versions go with their workbook row.

CREATE TABLE tabrio_spreadsheet_snapshots (
    id             TEXT PRIMARY KEY,
    tenant_id      TEXT NOT NULL,
    spreadsheet_id TEXT NOT NULL REFERENCES tabrio_spreadsheets (id) ON DELETE CASCADE,
    name           TEXT NOT NULL,
    payload_json   TEXT NOT NULL,
    label          TEXT,
    snapshot_at    INTEGER NOT NULL
) STRICT;

CREATE INDEX idx_tabrio_snapshots_spreadsheet ON tabrio_spreadsheet_snapshots (spreadsheet_id, snapshot_at DESC);
CREATE INDEX idx_tabrio_snapshots_tenant ON tabrio_spreadsheet_snapshots (tenant_id, snapshot_at DESC);
