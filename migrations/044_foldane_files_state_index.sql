-- The index on (state, mtime DESC) of the file rows answered no query well and misled two.
--
-- No query of the explorer reads files by state alone: the flat view reads a disk's files
-- through (disk_id, mtime DESC), the orphan pass and the upsert through the unique key.
-- Looking a file up by path (its id for an action or a note, the counts of linked actions)
-- names its state as well, and without statistics the planner took this index for that
-- equality and walked every active file of every tenant instead of the path index. Every
-- scan also paid one more tree to write for each file it indexed.

DROP INDEX idx_foldane_files_state_mtime;
