-- Full-text search over registered folders by path, built like the file index:
-- external content on foldane_folders by rowid, kept in step by three triggers.

CREATE VIRTUAL TABLE foldane_folders_fts USING fts5(
    canonical_path,
    content = 'foldane_folders',
    content_rowid = 'rowid',
    tokenize = 'unicode61 remove_diacritics 2'
);

CREATE TRIGGER foldane_folders_fts_after_insert AFTER INSERT ON foldane_folders BEGIN
    INSERT INTO foldane_folders_fts (rowid, canonical_path)
    VALUES (new.rowid, new.canonical_path);
END;

CREATE TRIGGER foldane_folders_fts_after_delete AFTER DELETE ON foldane_folders BEGIN
    INSERT INTO foldane_folders_fts (foldane_folders_fts, rowid, canonical_path)
    VALUES ('delete', old.rowid, old.canonical_path);
END;

CREATE TRIGGER foldane_folders_fts_after_update AFTER UPDATE ON foldane_folders BEGIN
    INSERT INTO foldane_folders_fts (foldane_folders_fts, rowid, canonical_path)
    VALUES ('delete', old.rowid, old.canonical_path);
    INSERT INTO foldane_folders_fts (rowid, canonical_path)
    VALUES (new.rowid, new.canonical_path);
END;

INSERT INTO foldane_folders_fts (rowid, canonical_path)
SELECT rowid, canonical_path FROM foldane_folders;
