-- Records which installation wrote a row last, on the user-edited tables of
-- documents, calendar, notes, action plans and the story bible. Existing rows keep
-- NULL until their next write. Tables rebuilt from other data (links, mentions),
-- tag labels of actions, project fields and spreadsheets do not carry it.

ALTER TABLE scriva_documents ADD COLUMN device_id TEXT;
ALTER TABLE kalora_events ADD COLUMN device_id TEXT;
ALTER TABLE notella_notes ADD COLUMN device_id TEXT;
ALTER TABLE notella_note_tags ADD COLUMN device_id TEXT;
ALTER TABLE notella_bridges ADD COLUMN device_id TEXT;
ALTER TABLE notella_note_aliases ADD COLUMN device_id TEXT;
ALTER TABLE actions ADD COLUMN device_id TEXT;
ALTER TABLE action_sources ADD COLUMN device_id TEXT;
ALTER TABLE scriva_entities ADD COLUMN device_id TEXT;
ALTER TABLE scriva_narrative_time ADD COLUMN device_id TEXT;
ALTER TABLE scriva_entity_facts ADD COLUMN device_id TEXT;
