-- The file rows' index on canonical_path alone goes: every scanned file paid for one more
-- tree to write, about a seventh of the pages a folder scan puts in the log, and nothing
-- needs it. The unique key (tenant_id, disk_id, canonical_path) ends with the same column,
-- so a look-up by path names the tenant's disks (a handful) and reaches the rows through
-- the unique key: an exact path or a folder's range of paths is one search per disk.

DROP INDEX idx_foldane_files_canonical;
