-- Story bible, first step: entities of a text (characters, locations, sources,
-- concepts, audiences), global to the tenant or tied to one document, and the
-- mentions that place them in a document's text.

CREATE TABLE scriva_entities (
    id              TEXT NOT NULL PRIMARY KEY,
    tenant_id       TEXT NOT NULL,
    document_id     TEXT REFERENCES scriva_documents (id) ON DELETE SET NULL,
    type            TEXT NOT NULL
                    CHECK (type IN ('character', 'location', 'source', 'concept', 'audience')),
    name            TEXT NOT NULL,
    description     TEXT,
    properties_json TEXT,
    color_id        INTEGER CHECK (color_id IS NULL OR color_id BETWEEN 1 AND 8),
    created_at      INTEGER NOT NULL,
    updated_at      INTEGER NOT NULL,
    deleted_at      INTEGER
) STRICT;

CREATE INDEX idx_scriva_entities_tenant ON scriva_entities (tenant_id);
CREATE INDEX idx_scriva_entities_doc ON scriva_entities (document_id) WHERE document_id IS NOT NULL;
CREATE INDEX idx_scriva_entities_type ON scriva_entities (tenant_id, type);
CREATE INDEX idx_scriva_entities_active ON scriva_entities (tenant_id, updated_at DESC)
    WHERE deleted_at IS NULL;
CREATE INDEX idx_scriva_entities_name ON scriva_entities (tenant_id, name);

CREATE TABLE scriva_mentions (
    id            TEXT NOT NULL PRIMARY KEY,
    tenant_id     TEXT NOT NULL,
    document_id   TEXT NOT NULL REFERENCES scriva_documents (id) ON DELETE CASCADE,
    entity_id     TEXT NOT NULL REFERENCES scriva_entities (id) ON DELETE CASCADE,
    position_from INTEGER NOT NULL CHECK (position_from >= 0),
    position_to   INTEGER NOT NULL CHECK (position_to >= position_from),
    text_snippet  TEXT,
    created_at    INTEGER NOT NULL
) STRICT;

CREATE INDEX idx_scriva_mentions_doc ON scriva_mentions (document_id);
CREATE INDEX idx_scriva_mentions_entity ON scriva_mentions (entity_id);
CREATE INDEX idx_scriva_mentions_tenant ON scriva_mentions (tenant_id);
