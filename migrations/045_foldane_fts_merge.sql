-- Indexing a tree commits one transaction per folder, and each commit adds a segment to the
-- files' full-text index. With the default of merging as soon as four segments of a level
-- exist, a run of scans rewrote the same index pages again and again inside the commits a
-- user waits on. Sixteen segments per level before a merge writes each entry about half as
-- often; a search reads a few more segments, which its matching cost hardly notices. The
-- setting lives in the index's own config row, so it needs no code on either side.

INSERT INTO foldane_files_fts (foldane_files_fts, rank) VALUES ('automerge', 16);
