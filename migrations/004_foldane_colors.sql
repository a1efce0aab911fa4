-- Folder colours move to a fixed eight-colour palette with one shade per interface
-- theme, and folders can inherit their nearest coloured ancestor's colour. Old colour
-- choices pointed into the previous palette, so they are cleared first.

UPDATE foldane_folders SET color_id = NULL;

DROP TABLE foldane_folder_colors;

CREATE TABLE foldane_folder_colors (
    id         INTEGER PRIMARY KEY,
    name       TEXT NOT NULL UNIQUE,
    hex_clair  TEXT NOT NULL,
    hex_sombre TEXT NOT NULL,
    hex_nuit   TEXT NOT NULL
);

INSERT INTO foldane_folder_colors (id, name, hex_clair, hex_sombre, hex_nuit) VALUES
    (1, 'red',    '#dc2626', '#ef4444', '#f87171'),
    (2, 'orange', '#ea580c', '#fb923c', '#fdba74'),
    (3, 'amber',  '#d97706', '#f59e0b', '#fcd34d'),
    (4, 'green',  '#15803d', '#22c55e', '#86efac'),
    (5, 'teal',   '#0f766e', '#14b8a6', '#5eead4'),
    (6, 'blue',   '#1d4ed8', '#3b82f6', '#93c5fd'),
    (7, 'indigo', '#4338ca', '#6366f1', '#a5b4fc'),
    (8, 'rose',   '#be185d', '#ec4899', '#f9a8d4');

ALTER TABLE foldane_folders ADD COLUMN inherit_from_parent INTEGER NOT NULL DEFAULT 0;
