-- The file rows' index on (disk_id, mtime DESC) goes. A folder scan writes its files in
-- path order, which is no order of their times: each file entered this index at a page of
-- its own choosing, so the index split pages all over a disk's range and wrote about as
-- many pages to the log as the table itself, a sixth of a scan's time. Only the flat view
-- read it, for the disk's twenty newest files, and that view reads every active file of
-- the disk in the same call: it now takes the newest from those rows (files of equal time
-- in rowid order, as this index gave them), through the unique key like the rest.

DROP INDEX idx_foldane_files_disk_mtime;
