-- Saved versions of documents: title, content and plain text as they stood, with an
-- optional name. Versions go with their document row.

CREATE TABLE scriva_document_snapshots (
    id           TEXT NOT NULL PRIMARY KEY,
    tenant_id    TEXT NOT NULL,
    document_id  TEXT NOT NULL REFERENCES scriva_documents (id) ON DELETE CASCADE,
    title        TEXT NOT NULL,
    content_json TEXT NOT NULL,
    content_text TEXT,
    label        TEXT,
    snapshot_at  INTEGER NOT NULL
) STRICT;

CREATE INDEX idx_scriva_snapshots_doc ON scriva_document_snapshots (document_id, snapshot_at DESC);
CREATE INDEX idx_scriva_snapshots_tenant ON scriva_document_snapshots (tenant_id, snapshot_at DESC);
