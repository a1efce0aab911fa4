-- Full-text search over live notes (title and plain text), accent- and
-- case-insensitive. External content on notella_notes by rowid. The triggers index
-- only live rows: a move to the trash removes the note, a restore puts it back. The
-- 'delete' command must receive exactly what was indexed, so removal is guarded by the
-- old row having been live. One update trigger holds both steps so their order is fixed.

CREATE VIRTUAL TABLE notella_notes_fts USING fts5(
    title, content_text,
    content = 'notella_notes',
    content_rowid = 'rowid',
    tokenize = 'unicode61 remove_diacritics 2'
);

CREATE TRIGGER notella_notes_fts_after_insert AFTER INSERT ON notella_notes
WHEN new.deleted_at IS NULL BEGIN
    INSERT INTO notella_notes_fts (rowid, title, content_text)
    VALUES (new.rowid, new.title, new.content_text);
END;

CREATE TRIGGER notella_notes_fts_after_update AFTER UPDATE ON notella_notes BEGIN
    INSERT INTO notella_notes_fts (notella_notes_fts, rowid, title, content_text)
    SELECT 'delete', old.rowid, old.title, old.content_text WHERE old.deleted_at IS NULL;
    INSERT INTO notella_notes_fts (rowid, title, content_text)
    SELECT new.rowid, new.title, new.content_text WHERE new.deleted_at IS NULL;
END;

CREATE TRIGGER notella_notes_fts_after_delete AFTER DELETE ON notella_notes
WHEN old.deleted_at IS NULL BEGIN
    INSERT INTO notella_notes_fts (notella_notes_fts, rowid, title, content_text)
    VALUES ('delete', old.rowid, old.title, old.content_text);
END;

INSERT INTO notella_notes_fts (rowid, title, content_text)
SELECT rowid, title, content_text FROM notella_notes WHERE deleted_at IS NULL;
