-- Rich-text documents. The editor's content is opaque JSON text; content_text is its
-- plain-text rendering, used by search. Documents are never removed, only moved to the
-- trash (deleted_at), so listings use the partial index of live rows.

CREATE TABLE scriva_documents (
    id           TEXT NOT NULL PRIMARY KEY,
    tenant_id    TEXT NOT NULL,
    title        TEXT NOT NULL,
    content_json TEXT NOT NULL,
    content_text TEXT,
    color_id     INTEGER CHECK (color_id IS NULL OR (color_id BETWEEN 1 AND 8)),
    created_at   INTEGER NOT NULL,
    updated_at   INTEGER NOT NULL,
    deleted_at   INTEGER
) STRICT;

CREATE INDEX idx_scriva_documents_tenant ON scriva_documents (tenant_id);
CREATE INDEX idx_scriva_documents_updated ON scriva_documents (tenant_id, updated_at DESC);
CREATE INDEX idx_scriva_documents_active ON scriva_documents (tenant_id, updated_at DESC)
    WHERE deleted_at IS NULL;
