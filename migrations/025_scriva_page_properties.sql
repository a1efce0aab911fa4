-- Page settings of a document (header, footer, page numbers, view mode) as opaque
-- JSON text owned by the editor; NULL means the defaults.

ALTER TABLE scriva_documents ADD COLUMN page_properties TEXT;
