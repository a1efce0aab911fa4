-- Large inline data of document versions (images as data URLs), stored once per
-- document by hash and referenced from the versions, so a version costs only what
-- changed. Blobs go with their document row.

CREATE TABLE scriva_snapshot_blobs (
    tenant_id   TEXT NOT NULL,
    document_id TEXT NOT NULL REFERENCES scriva_documents (id) ON DELETE CASCADE,
    hash        TEXT NOT NULL,
    data        TEXT NOT NULL,
    created_at  INTEGER NOT NULL,
    PRIMARY KEY (tenant_id, document_id, hash)
) STRICT;
