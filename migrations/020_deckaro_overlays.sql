-- Drawings laid over the slides cut from a document (one overlay per slide position,
-- the master at a fixed position) and the master chosen per document. Rows belong to
-- the document and go only when its row is removed.

CREATE TABLE deckaro_slide_overlays (
    id           TEXT NOT NULL PRIMARY KEY,
    tenant_id    TEXT NOT NULL,
    document_id  TEXT NOT NULL REFERENCES scriva_documents (id) ON DELETE CASCADE,
    slide_index  INTEGER NOT NULL,
    overlay_json TEXT NOT NULL,
    created_at   INTEGER NOT NULL,
    updated_at   INTEGER NOT NULL,
    UNIQUE (document_id, slide_index)
) STRICT;

CREATE INDEX idx_deckaro_slide_overlays_doc ON deckaro_slide_overlays (document_id);
CREATE INDEX idx_deckaro_slide_overlays_tenant ON deckaro_slide_overlays (tenant_id);

CREATE TABLE deckaro_overlay_settings (
    document_id TEXT NOT NULL PRIMARY KEY REFERENCES scriva_documents (id) ON DELETE CASCADE,
    tenant_id   TEXT NOT NULL,
    master_id   TEXT,
    updated_at  INTEGER NOT NULL,
    CHECK (master_id IS NULL OR master_id IN ('blank', 'titleBar', 'footerStrip', 'cornerAccent', 'frame'))
) STRICT;

CREATE INDEX idx_deckaro_overlay_settings_tenant ON deckaro_overlay_settings (tenant_id);
