-- Soft deletion for note tags, bridges and aliases, with partial indexes over live
-- rows. Links are left out: they are rebuilt from the Markdown on every save.

ALTER TABLE notella_note_tags ADD COLUMN deleted_at INTEGER;
CREATE INDEX idx_notella_note_tags_active ON notella_note_tags (note_id) WHERE deleted_at IS NULL;

ALTER TABLE notella_bridges ADD COLUMN deleted_at INTEGER;
CREATE INDEX idx_notella_bridges_active ON notella_bridges (note_id) WHERE deleted_at IS NULL;

ALTER TABLE notella_note_aliases ADD COLUMN deleted_at INTEGER;
CREATE INDEX idx_notella_note_aliases_active ON notella_note_aliases (note_id) WHERE deleted_at IS NULL;
