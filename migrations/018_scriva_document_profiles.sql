-- Writing profiles switched on per document, any subset of the three, with the time
-- each was switched on. Switching one off deletes its row.

CREATE TABLE scriva_document_profiles (
    document_id  TEXT NOT NULL REFERENCES scriva_documents (id) ON DELETE CASCADE,
    profile_id   TEXT NOT NULL CHECK (profile_id IN ('romancier', 'influenceur', 'academique')),
    activated_at INTEGER NOT NULL,
    PRIMARY KEY (document_id, profile_id)
) STRICT;

CREATE INDEX idx_scriva_doc_profiles_doc ON scriva_document_profiles (document_id);
