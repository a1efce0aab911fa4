-- Free workbook-level settings (the workbook's script among them), the twin of sheet
-- settings one level up, so a workbook setting does not vanish with one of its sheets.

CREATE TABLE tabrio_spreadsheet_settings (
    tenant_id      TEXT NOT NULL,
    spreadsheet_id TEXT NOT NULL REFERENCES tabrio_spreadsheets (id) ON DELETE CASCADE,
    key            TEXT NOT NULL,
    value_json     TEXT NOT NULL,
    updated_at     INTEGER NOT NULL,
    device_id      TEXT,
    PRIMARY KEY (tenant_id, spreadsheet_id, key)
) STRICT;

CREATE INDEX idx_tabrio_spreadsheet_settings_spreadsheet ON tabrio_spreadsheet_settings (spreadsheet_id);
