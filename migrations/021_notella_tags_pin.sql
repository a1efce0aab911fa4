-- Note tags and the pin flag. A tag is unique per note under ASCII case folding,
-- over every row, so that re-adding a removed tag revives its row. Pinned notes come
-- first in the notes list, hence the index on (pinned, updated_at) of live notes.

CREATE TABLE notella_note_tags (
    id         TEXT NOT NULL PRIMARY KEY,
    tenant_id  TEXT NOT NULL,
    note_id    TEXT NOT NULL REFERENCES notella_notes (id) ON DELETE CASCADE,
    tag        TEXT NOT NULL,
    created_at INTEGER NOT NULL
) STRICT;

CREATE INDEX idx_notella_note_tags_note ON notella_note_tags (note_id);
CREATE INDEX idx_notella_note_tags_tag_lookup ON notella_note_tags (tenant_id, lower(tag));
CREATE UNIQUE INDEX uq_notella_note_tags_note_tag ON notella_note_tags (note_id, lower(tag));

ALTER TABLE notella_notes ADD COLUMN pinned INTEGER NOT NULL DEFAULT 0 CHECK (pinned IN (0, 1));

CREATE INDEX idx_notella_notes_pinned ON notella_notes (tenant_id, pinned DESC, updated_at DESC)
    WHERE deleted_at IS NULL;
