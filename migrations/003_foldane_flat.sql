-- Default flat-view settings: the directories and extensions a folder scan never
-- indexes, and the columns the flat view shows until the user picks others.
-- Time is whole seconds times 1000 so both rows carry the same stamp.

INSERT INTO foldane_settings (key, value_json, updated_at) VALUES
    ('flat_view_excluded_patterns',
     '{"dir_segments":["Windows","Program Files","Program Files (x86)","ProgramData","AppData","$RECYCLE.BIN","System Volume Information","node_modules",".git","target",".cache",".next",".turbo",".pnpm-store","dist","build"],"file_extensions":["dll","sys","tmp","cache","lock","pdb","log"]}',
     CAST(strftime('%s', 'now') AS INTEGER) * 1000),
    ('flat_view_columns',
     '["name","path","modified","size","type"]',
     CAST(strftime('%s', 'now') AS INTEGER) * 1000);
