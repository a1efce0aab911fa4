-- Versions of documents and workbooks get a kind: automatic, milestone or variant.
-- Versions stored before this step were all taken by hand, so they read as milestones
-- and the automatic retention never removes them.

ALTER TABLE scriva_document_snapshots ADD COLUMN kind TEXT NOT NULL DEFAULT 'manual';
ALTER TABLE tabrio_spreadsheet_snapshots ADD COLUMN kind TEXT NOT NULL DEFAULT 'manual';
