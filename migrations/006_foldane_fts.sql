-- Full-text search over indexed files by name, path and extension, accent- and
-- case-insensitive. External content: the index keeps only tokens and points at
-- foldane_files by rowid; the triggers keep it in step inside the writing statement.
-- Every update re-indexes the row, so the 'delete' always gets the values indexed.

CREATE VIRTUAL TABLE foldane_files_fts USING fts5(
    name, canonical_path, ext,
    content = 'foldane_files',
    content_rowid = 'rowid',
    tokenize = 'unicode61 remove_diacritics 2'
);

CREATE TRIGGER foldane_files_fts_after_insert AFTER INSERT ON foldane_files BEGIN
    INSERT INTO foldane_files_fts (rowid, name, canonical_path, ext)
    VALUES (new.rowid, new.name, new.canonical_path, new.ext);
END;

CREATE TRIGGER foldane_files_fts_after_delete AFTER DELETE ON foldane_files BEGIN
    INSERT INTO foldane_files_fts (foldane_files_fts, rowid, name, canonical_path, ext)
    VALUES ('delete', old.rowid, old.name, old.canonical_path, old.ext);
END;

CREATE TRIGGER foldane_files_fts_after_update AFTER UPDATE ON foldane_files BEGIN
    INSERT INTO foldane_files_fts (foldane_files_fts, rowid, name, canonical_path, ext)
    VALUES ('delete', old.rowid, old.name, old.canonical_path, old.ext);
    INSERT INTO foldane_files_fts (rowid, name, canonical_path, ext)
    VALUES (new.rowid, new.name, new.canonical_path, new.ext);
END;

INSERT INTO foldane_files_fts (rowid, name, canonical_path, ext)
SELECT rowid, name, canonical_path, ext FROM foldane_files;
