-- Other names of a note, used by wikilink resolution. An alias names one note per
-- tenant under ASCII case folding, across every row, so a removed alias is revived
-- rather than inserted again.

CREATE TABLE notella_note_aliases (
    id         TEXT NOT NULL PRIMARY KEY,
    tenant_id  TEXT NOT NULL,
    note_id    TEXT NOT NULL REFERENCES notella_notes (id) ON DELETE CASCADE,
    alias      TEXT NOT NULL,
    created_at INTEGER NOT NULL
) STRICT;

CREATE INDEX idx_notella_note_aliases_note ON notella_note_aliases (note_id);
CREATE INDEX idx_notella_note_aliases_lookup ON notella_note_aliases (tenant_id, lower(alias));
CREATE UNIQUE INDEX uq_notella_note_aliases_tenant_alias ON notella_note_aliases (tenant_id, lower(alias));
