-- Free per-sheet settings, one JSON document per key, interpreted only by the page.
-- The primary key starts with the tenant, so the sheet index serves the cascade.

CREATE TABLE tabrio_sheet_settings (
    tenant_id  TEXT NOT NULL,
    sheet_id   TEXT NOT NULL REFERENCES tabrio_sheets (id) ON DELETE CASCADE,
    key        TEXT NOT NULL,
    value_json TEXT NOT NULL,
    updated_at INTEGER NOT NULL,
    device_id  TEXT,
    PRIMARY KEY (tenant_id, sheet_id, key)
) STRICT;

CREATE INDEX idx_tabrio_sheet_settings_sheet ON tabrio_sheet_settings (sheet_id);
