-- Linked notes: Markdown notes, the wikilinks found in them (one row per occurrence,
-- rebuilt from the Markdown on save) and bridges from notes to artefacts of other
-- modules. Notes keep their implicit rowid: a full-text index will refer to them by it.
-- Case-insensitive lookups use the built-in lower(), which folds ASCII only.

CREATE TABLE notella_notes (
    id           TEXT NOT NULL PRIMARY KEY,
    tenant_id    TEXT NOT NULL,
    title        TEXT NOT NULL,
    content_md   TEXT NOT NULL,
    content_text TEXT,
    color_id     INTEGER CHECK (color_id IS NULL OR color_id BETWEEN 1 AND 8),
    created_at   INTEGER NOT NULL,
    updated_at   INTEGER NOT NULL,
    deleted_at   INTEGER
) STRICT;

CREATE INDEX idx_notella_notes_tenant ON notella_notes (tenant_id);
CREATE INDEX idx_notella_notes_active ON notella_notes (tenant_id, updated_at DESC)
    WHERE deleted_at IS NULL;
CREATE INDEX idx_notella_notes_title_lower ON notella_notes (tenant_id, lower(title))
    WHERE deleted_at IS NULL;

-- target_note_id has no foreign key: a link keeps pointing at a note sent to the trash.
CREATE TABLE notella_links (
    id             TEXT NOT NULL PRIMARY KEY,
    tenant_id      TEXT NOT NULL,
    source_note_id TEXT NOT NULL REFERENCES notella_notes (id) ON DELETE CASCADE,
    target_note_id TEXT,
    target_title   TEXT NOT NULL,
    context        TEXT,
    created_at     INTEGER NOT NULL
) STRICT;

CREATE INDEX idx_notella_links_source ON notella_links (source_note_id);
CREATE INDEX idx_notella_links_target_id ON notella_links (target_note_id)
    WHERE target_note_id IS NOT NULL;
CREATE INDEX idx_notella_links_target_title ON notella_links (tenant_id, lower(target_title));

CREATE TABLE notella_bridges (
    id            TEXT NOT NULL PRIMARY KEY,
    tenant_id     TEXT NOT NULL,
    note_id       TEXT NOT NULL REFERENCES notella_notes (id) ON DELETE CASCADE,
    artefact_kind TEXT NOT NULL
                  CHECK (artefact_kind IN ('scriva_document', 'tabrio_spreadsheet', 'tabrio_cell',
                                           'foldane_file', 'foldane_folder', 'kalora_event')),
    artefact_ref  TEXT NOT NULL,
    label         TEXT,
    created_at    INTEGER NOT NULL
) STRICT;

CREATE INDEX idx_notella_bridges_note ON notella_bridges (note_id);
CREATE INDEX idx_notella_bridges_artefact ON notella_bridges (tenant_id, artefact_kind, artefact_ref);
CREATE UNIQUE INDEX uq_notella_bridges_note_artefact ON notella_bridges (note_id, artefact_kind, artefact_ref);
