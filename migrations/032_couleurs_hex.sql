-- Free colours ("#rrggbb") beside the eight-colour palette, preferred by the
-- interface when present. The writers check the form; the database does not.

ALTER TABLE scriva_documents ADD COLUMN color_hex TEXT;
ALTER TABLE tabrio_sheets ADD COLUMN color_hex TEXT;
ALTER TABLE tabrio_cell_metadata ADD COLUMN color_hex TEXT;
ALTER TABLE tabrio_cell_metadata ADD COLUMN bg_color_hex TEXT;
ALTER TABLE kalora_events ADD COLUMN color_hex TEXT;
ALTER TABLE notella_notes ADD COLUMN color_hex TEXT;
ALTER TABLE scriva_entities ADD COLUMN color_hex TEXT;
