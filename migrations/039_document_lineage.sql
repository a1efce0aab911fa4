-- Which document was derived from which, per module kind, and for what audience.
-- No foreign key: the three modules keep their documents in different tables, and a
-- row may outlive either end.

CREATE TABLE document_lineage (
    tenant_id   TEXT NOT NULL,
    kind        TEXT NOT NULL,
    document_id TEXT NOT NULL,
    origin_id   TEXT NOT NULL,
    audience    TEXT NOT NULL,
    created_at  INTEGER NOT NULL,
    PRIMARY KEY (tenant_id, kind, document_id)
) STRICT;

CREATE INDEX idx_document_lineage_origin ON document_lineage (tenant_id, kind, origin_id);
