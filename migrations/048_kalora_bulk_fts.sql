-- An import of a calendar file writes thousands of events in one transaction, one savepoint
-- each. The full-text table flushed its pending rows into a segment of its own at every
-- savepoint, so each event cost a flush and soon a merge. As for the explorer's files, an
-- import now fills the full-text rows of the events it added in one statement of its own:
-- the insert trigger stands aside while the import's marker row is in
-- kalora_events_fts_deferred, and the import writes the marker and removes it inside its
-- one write transaction, so no other connection ever sees it and every other writer of
-- kalora_events keeps the per-row trigger. Updates and deletions always go through their
-- triggers.

CREATE TABLE kalora_events_fts_deferred (
    marker INTEGER PRIMARY KEY
) STRICT;

DROP TRIGGER kalora_events_fts_after_insert;

CREATE TRIGGER kalora_events_fts_after_insert AFTER INSERT ON kalora_events
WHEN NOT EXISTS (SELECT 1 FROM kalora_events_fts_deferred) BEGIN
    INSERT INTO kalora_events_fts (rowid, title, description, location)
    VALUES (new.rowid, new.title, new.description, new.location);
END;
