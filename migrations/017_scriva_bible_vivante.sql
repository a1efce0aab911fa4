-- Story bible, second step: entities may now be objects, and the bible gains a
-- timeline (narrative times) and dated facts about entities, from which
-- contradictions are found.
-- A CHECK cannot be altered in place, so the entities table is rebuilt. This relies on
-- foreign keys being off while the script runs: dropping the old table must not
-- cascade into mentions, whose reference names the table and so resolves to the
-- rebuilt one afterwards.

CREATE TABLE scriva_entities_new (
    id              TEXT NOT NULL PRIMARY KEY,
    tenant_id       TEXT NOT NULL,
    document_id     TEXT REFERENCES scriva_documents (id) ON DELETE SET NULL,
    type            TEXT NOT NULL
                    CHECK (type IN ('character', 'location', 'object', 'source', 'concept', 'audience')),
    name            TEXT NOT NULL,
    description     TEXT,
    properties_json TEXT,
    color_id        INTEGER CHECK (color_id IS NULL OR color_id BETWEEN 1 AND 8),
    created_at      INTEGER NOT NULL,
    updated_at      INTEGER NOT NULL,
    deleted_at      INTEGER
) STRICT;

INSERT INTO scriva_entities_new (id, tenant_id, document_id, type, name, description,
                                 properties_json, color_id, created_at, updated_at, deleted_at)
SELECT id, tenant_id, document_id, type, name, description,
       properties_json, color_id, created_at, updated_at, deleted_at
FROM scriva_entities;

DROP TABLE scriva_entities;
ALTER TABLE scriva_entities_new RENAME TO scriva_entities;

CREATE INDEX idx_scriva_entities_tenant ON scriva_entities (tenant_id);
CREATE INDEX idx_scriva_entities_doc ON scriva_entities (document_id) WHERE document_id IS NOT NULL;
CREATE INDEX idx_scriva_entities_type ON scriva_entities (tenant_id, type);
CREATE INDEX idx_scriva_entities_active ON scriva_entities (tenant_id, updated_at DESC)
    WHERE deleted_at IS NULL;
CREATE INDEX idx_scriva_entities_name ON scriva_entities (tenant_id, name);

CREATE TABLE scriva_narrative_time (
    id              TEXT NOT NULL PRIMARY KEY,
    tenant_id       TEXT NOT NULL,
    document_id     TEXT NOT NULL REFERENCES scriva_documents (id) ON DELETE CASCADE,
    label           TEXT NOT NULL,
    story_order     INTEGER NOT NULL,
    narrative_order INTEGER,
    description     TEXT,
    created_at      INTEGER NOT NULL,
    updated_at      INTEGER NOT NULL,
    deleted_at      INTEGER
) STRICT;

CREATE INDEX idx_scriva_narrative_time_doc ON scriva_narrative_time (document_id, story_order)
    WHERE deleted_at IS NULL;
CREATE INDEX idx_scriva_narrative_time_tenant ON scriva_narrative_time (tenant_id);

CREATE TABLE scriva_entity_facts (
    id                TEXT NOT NULL PRIMARY KEY,
    tenant_id         TEXT NOT NULL,
    entity_id         TEXT NOT NULL REFERENCES scriva_entities (id) ON DELETE CASCADE,
    fact_kind         TEXT NOT NULL CHECK (fact_kind IN ('attribute', 'presence', 'possession', 'order')),
    attribute_key     TEXT,
    value_text        TEXT,
    value_ref_id      TEXT REFERENCES scriva_entities (id) ON DELETE SET NULL,
    narrative_time_id TEXT REFERENCES scriva_narrative_time (id) ON DELETE SET NULL,
    is_transition     INTEGER NOT NULL DEFAULT 0 CHECK (is_transition IN (0, 1)),
    source_mention_id TEXT REFERENCES scriva_mentions (id) ON DELETE SET NULL,
    origin            TEXT NOT NULL DEFAULT 'manual' CHECK (origin IN ('manual', 'text', 'mindra')),
    created_at        INTEGER NOT NULL,
    updated_at        INTEGER NOT NULL,
    deleted_at        INTEGER
) STRICT;

CREATE INDEX idx_scriva_facts_entity ON scriva_entity_facts (entity_id) WHERE deleted_at IS NULL;
CREATE INDEX idx_scriva_facts_tenant ON scriva_entity_facts (tenant_id);
CREATE INDEX idx_scriva_facts_entity_attr ON scriva_entity_facts (entity_id, attribute_key)
    WHERE deleted_at IS NULL;
CREATE INDEX idx_scriva_facts_value_ref ON scriva_entity_facts (value_ref_id)
    WHERE value_ref_id IS NOT NULL AND deleted_at IS NULL;
