-- Several sheets per workbook: a tab colour per sheet, the sheet a workbook opens on
-- (a plain reference, no foreign key, since it may outlive its sheet), and an index
-- for listing tabs in order.

ALTER TABLE tabrio_sheets ADD COLUMN color_id INTEGER DEFAULT NULL;
ALTER TABLE tabrio_spreadsheets ADD COLUMN active_sheet_id TEXT DEFAULT NULL;

CREATE INDEX idx_tabrio_sheets_spreadsheet_order ON tabrio_sheets (spreadsheet_id, order_index);
