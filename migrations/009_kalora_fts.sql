-- Full-text search over event title, description and location, accent- and
-- case-insensitive. External content on kalora_events by rowid. The update trigger
-- fires on every update, soft deletes included, so trashed events keep their tokens
-- and the search filters them out itself. Existing live events are indexed at the end.

CREATE VIRTUAL TABLE kalora_events_fts USING fts5(
    title, description, location,
    content = 'kalora_events',
    content_rowid = 'rowid',
    tokenize = 'unicode61 remove_diacritics 2'
);

CREATE TRIGGER kalora_events_fts_after_insert AFTER INSERT ON kalora_events BEGIN
    INSERT INTO kalora_events_fts (rowid, title, description, location)
    VALUES (new.rowid, new.title, new.description, new.location);
END;

CREATE TRIGGER kalora_events_fts_after_delete AFTER DELETE ON kalora_events BEGIN
    INSERT INTO kalora_events_fts (kalora_events_fts, rowid, title, description, location)
    VALUES ('delete', old.rowid, old.title, old.description, old.location);
END;

CREATE TRIGGER kalora_events_fts_after_update AFTER UPDATE ON kalora_events BEGIN
    INSERT INTO kalora_events_fts (kalora_events_fts, rowid, title, description, location)
    VALUES ('delete', old.rowid, old.title, old.description, old.location);
    INSERT INTO kalora_events_fts (rowid, title, description, location)
    VALUES (new.rowid, new.title, new.description, new.location);
END;

INSERT INTO kalora_events_fts (rowid, title, description, location)
SELECT rowid, title, description, location FROM kalora_events WHERE deleted_at IS NULL;
