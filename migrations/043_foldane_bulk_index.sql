-- Indexing a folder writes its files hundreds at a time; two changes make each row cheaper.
--
-- The indexes on (tenant_id) and (tenant_id, disk_id) repeat the leading columns of the
-- unique key (tenant_id, disk_id, canonical_path), which answers the same lookups: every
-- file row paid for two more trees to write and nothing read them better.
--
-- A scan fills the full-text rows of the files it added in one statement of its own
-- instead of one trigger run per row. While a scan's marker row is in
-- foldane_files_fts_deferred the insert trigger stands aside; the scan writes the marker
-- and removes it inside its one write transaction, so no other connection ever sees it and
-- every other writer of foldane_files keeps the per-row trigger. Updates and deletions
-- always go through their triggers.

DROP INDEX idx_foldane_files_tenant;
DROP INDEX idx_foldane_files_tenant_disk;

CREATE TABLE foldane_files_fts_deferred (
    marker INTEGER PRIMARY KEY
) STRICT;

DROP TRIGGER foldane_files_fts_after_insert;

CREATE TRIGGER foldane_files_fts_after_insert AFTER INSERT ON foldane_files
WHEN NOT EXISTS (SELECT 1 FROM foldane_files_fts_deferred) BEGIN
    INSERT INTO foldane_files_fts (rowid, name, canonical_path, ext)
    VALUES (new.rowid, new.name, new.canonical_path, new.ext);
END;
