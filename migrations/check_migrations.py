#!/usr/bin/env python3
"""Checks the schema migrations the way the program runs them.

Applies 001..048 in order on in-memory databases, each in its own deferred transaction
with foreign keys off and a foreign-key check after the commit (as the migration runner
does), then compares the final schema with expected_schema.txt and runs a sanity pass:
constraints, cascades, full-text triggers, and an upgrade from an early version with
rows in it (tenant back-fill, the palette swap, the entity-table rebuild, FTS back-fills).

Standard library only. Usage: python3 check_migrations.py [migrations folder]
Exit status 0 when everything holds, 1 otherwise (every failure is printed).
"""

import json
import re
import sqlite3
import sys
from pathlib import Path

LATEST_SCHEMA_VERSION = 48
FILE_NAME = re.compile(r"^(\d{3})_([a-z0-9_]+)\.sql$")
FTS5_SHADOW_SUFFIXES = ("_data", "_idx", "_docsize", "_config", "_content")

# Tables of the first nine migrations keep blob ids and are plain tables; every
# table created from migration 10 on is STRICT.
NOT_STRICT_TABLES = {
    "schema_version", "wardel_users", "app_settings", "foldane_disks", "foldane_folders",
    "foldane_files", "foldane_settings", "foldane_folder_colors", "kalora_event_colors",
    "kalora_events",
}

# Final column order of the tables that later migrations widen or rebuild: the order
# depends on the sequence of steps, so a step applied in the wrong place shows here.
FINAL_COLUMNS = {
    "wardel_users": "id tenant_id display_name email created_at updated_at",
    "foldane_folders": "id tenant_id disk_id canonical_path parent_id color_id pinned "
                       "last_visited created_at inherit_from_parent",
    "foldane_files": "id tenant_id disk_id canonical_path name ext size mtime content_hash "
                     "indexed_at state orphan_since created_at",
    "foldane_settings": "tenant_id key value_json updated_at",
    "foldane_folder_colors": "id name hex_clair hex_sombre hex_nuit",
    "kalora_events": "id tenant_id title description location starts_at ends_at all_day color_id "
                     "recurrence_rule recurrence_exceptions reminder_minutes metadata "
                     "linkado_action_id created_at updated_at deleted_at device_id color_hex",
    "tabrio_spreadsheets": "id tenant_id name description created_at updated_at last_opened_at "
                           "active_sheet_id",
    "tabrio_sheets": "id spreadsheet_id tenant_id name order_index row_count col_count created_at "
                     "updated_at color_id color_hex",
    "tabrio_cell_metadata": "sheet_id tenant_id row col color_id bg_color_id font_weight font_style "
                            "text_align number_format color_hex bg_color_hex",
    "scriva_documents": "id tenant_id title content_json content_text color_id created_at updated_at "
                        "deleted_at page_properties device_id color_hex",
    "scriva_document_snapshots": "id tenant_id document_id title content_json content_text label "
                                 "snapshot_at kind",
    "tabrio_spreadsheet_snapshots": "id tenant_id spreadsheet_id name payload_json label "
                                    "snapshot_at kind",
    "scriva_entities": "id tenant_id document_id type name description properties_json color_id "
                       "created_at updated_at deleted_at device_id color_hex",
    "scriva_narrative_time": "id tenant_id document_id label story_order narrative_order "
                             "description created_at updated_at deleted_at device_id",
    "scriva_entity_facts": "id tenant_id entity_id fact_kind attribute_key value_text value_ref_id "
                           "narrative_time_id is_transition source_mention_id origin created_at "
                           "updated_at deleted_at device_id",
    "actions": "id tenant_id parent_id title description status priority due_date depth "
               "created_at updated_at completed_at deleted_at device_id",
    "action_sources": "action_id source_type source_id source_label source_deep_link "
                      "source_removed_at is_primary created_at deleted_at device_id",
    "action_tags": "action_id tag deleted_at",
    "notella_notes": "id tenant_id title content_md content_text color_id created_at updated_at "
                     "deleted_at pinned device_id color_hex",
    "notella_note_tags": "id tenant_id note_id tag created_at deleted_at device_id",
    "notella_bridges": "id tenant_id note_id artefact_kind artefact_ref label created_at "
                       "deleted_at device_id",
    "notella_note_aliases": "id tenant_id note_id alias created_at deleted_at device_id",
    "notella_links": "id tenant_id source_note_id target_note_id target_title context created_at",
}

PALETTE = [
    (1, "red", "#dc2626", "#ef4444", "#f87171"),
    (2, "orange", "#ea580c", "#fb923c", "#fdba74"),
    (3, "amber", "#d97706", "#f59e0b", "#fcd34d"),
    (4, "green", "#15803d", "#22c55e", "#86efac"),
    (5, "teal", "#0f766e", "#14b8a6", "#5eead4"),
    (6, "blue", "#1d4ed8", "#3b82f6", "#93c5fd"),
    (7, "indigo", "#4338ca", "#6366f1", "#a5b4fc"),
    (8, "rose", "#be185d", "#ec4899", "#f9a8d4"),
]

FAILURES = []


def fail(message):
    FAILURES.append(message)
    print("FAIL:", message)


def check(condition, message):
    if not condition:
        fail(message)
    return condition


def expect_error(conn, sql, params, fragment, label):
    """The statement must be refused by the database with a text containing fragment."""
    try:
        conn.execute(sql, params)
    except sqlite3.DatabaseError as error:
        check(fragment in str(error), f"{label}: expected an error with {fragment!r}, got {error}")
        return
    fail(f"{label}: statement was accepted")


class MigrationError(Exception):
    pass


def load_migrations(folder):
    migrations = []
    for path in sorted(folder.glob("*.sql")):
        match = FILE_NAME.match(path.name)
        if not match:
            raise MigrationError(f"badly named migration file: {path.name}")
        migrations.append((int(match.group(1)), match.group(2), path.read_text(encoding="utf-8")))
    versions = [version for version, _, _ in migrations]
    if versions != list(range(1, LATEST_SCHEMA_VERSION + 1)):
        raise MigrationError(f"migration versions are not 1..{LATEST_SCHEMA_VERSION}: {versions}")
    return migrations


def lint(migrations):
    """The runner owns the transaction, the foreign-key switch and schema_version."""
    for version, name, sql in migrations:
        label = f"{version:03}_{name}.sql"
        check(sql.lstrip().startswith("--"), f"{label}: no header comment")
        for line_number, line in enumerate(sql.splitlines(), 1):
            code = line.split("--", 1)[0].strip().upper()
            # A trigger body's bare BEGIN is fine; BEGIN; or BEGIN DEFERRED... opens a transaction.
            if re.match(r"^(BEGIN\s*(;|DEFERRED|IMMEDIATE|EXCLUSIVE|TRANSACTION)"
                        r"|(COMMIT|ROLLBACK|END\s+TRANSACTION|SAVEPOINT|RELEASE)\b)", code):
                fail(f"{label}:{line_number}: transaction control belongs to the runner")
            if re.search(r"PRAGMA\s+FOREIGN_KEYS\b", code):
                fail(f"{label}:{line_number}: PRAGMA foreign_keys belongs to the runner")
            if "SCHEMA_VERSION" in code:
                fail(f"{label}:{line_number}: schema_version belongs to the runner")


def open_database():
    conn = sqlite3.connect(":memory:", isolation_level=None)
    conn.execute("PRAGMA foreign_keys = ON")
    conn.execute("CREATE TABLE IF NOT EXISTS schema_version ("
                 "version INTEGER PRIMARY KEY, name TEXT NOT NULL, applied_at INTEGER NOT NULL)")
    return conn


def apply_migration(conn, version, name, sql):
    """One migration as the runner applies it: FK off, deferred transaction, script,
    version row, commit, then the foreign-key check, then FK back on."""
    conn.execute("PRAGMA foreign_keys = OFF")
    try:
        try:
            conn.executescript("BEGIN DEFERRED;\n" + sql)
            conn.execute("INSERT INTO schema_version (version, name, applied_at) "
                         "VALUES (?, ?, CAST(strftime('%s', 'now') AS INTEGER) * 1000)",
                         (version, name))
            conn.execute("COMMIT")
        except sqlite3.Error as error:
            if conn.in_transaction:
                conn.execute("ROLLBACK")
            raise MigrationError(f"migration {version:03} ({name}) failed: {error}") from error
        violations = conn.execute("PRAGMA foreign_key_check").fetchall()
        if violations:
            raise MigrationError(f"FK violations after migration {version} ({name}): {violations}")
    finally:
        conn.execute("PRAGMA foreign_keys = ON")


def migrate(conn, migrations, up_to):
    current = conn.execute("SELECT COALESCE(MAX(version), 0) FROM schema_version").fetchone()[0]
    for version, name, sql in migrations:
        if current < version <= up_to:
            apply_migration(conn, version, name, sql)


def schema_objects(conn):
    rows = conn.execute("SELECT type, name, sql FROM sqlite_master "
                        "WHERE type IN ('table', 'index', 'trigger', 'view')").fetchall()
    virtual = {name for kind, name, sql in rows
               if kind == "table" and sql and sql.upper().startswith("CREATE VIRTUAL TABLE")}
    shadow = {v + suffix for v in virtual for suffix in FTS5_SHADOW_SUFFIXES}
    return {f"{kind} {name}" for kind, name, _ in rows
            if not name.startswith("sqlite_") and name not in shadow}


def read_expected(path):
    lines = [line.strip() for line in path.read_text(encoding="utf-8").splitlines()]
    return {line for line in lines if line}


def check_schema(conn, expected):
    actual = schema_objects(conn)
    for missing in sorted(expected - actual):
        fail(f"schema lacks: {missing}")
    for extra in sorted(actual - expected):
        fail(f"schema has unexpected: {extra}")

    check(conn.execute("SELECT count(*) FROM sqlite_temp_master").fetchone()[0] == 0,
          "a temporary object outlived its migration")
    check(conn.execute("SELECT count(*), MAX(version) FROM schema_version").fetchone()
          == (LATEST_SCHEMA_VERSION, LATEST_SCHEMA_VERSION), f"schema_version does not hold {LATEST_SCHEMA_VERSION} rows")

    for _, name, kind, _, _, strict in conn.execute("PRAGMA main.table_list").fetchall():
        if kind != "table" or name.startswith("sqlite_"):
            continue
        if name in NOT_STRICT_TABLES:
            check(strict == 0, f"{name} should not be STRICT")
        elif not any(name.endswith(s) for s in FTS5_SHADOW_SUFFIXES):
            check(strict == 1, f"{name} should be STRICT")

    for table, columns in FINAL_COLUMNS.items():
        actual_columns = [row[1] for row in conn.execute(f"PRAGMA table_info({table})")]
        check(actual_columns == columns.split(), f"{table} columns are {actual_columns}")

    check(conn.execute("PRAGMA integrity_check").fetchone()[0] == "ok", "integrity_check failed")


def fts_matches(conn, table, query):
    return {row[0] for row in conn.execute(f"SELECT rowid FROM {table} WHERE {table} MATCH ?",
                                           (query,))}


def fts_consistent(conn, table, label):
    # SQLite 3.44 and later also compare an external-content index with its content
    # table here; older versions check the index's own structure only.
    try:
        conn.execute(f"INSERT INTO {table} ({table}) VALUES ('integrity-check')")
    except sqlite3.DatabaseError as error:
        fail(f"{label}: {table} no longer matches its content table: {error}")


def deferred_fill(conn, content, columns, row_id, label, insert_row):
    # While the marker row is held, the insert trigger leaves the new row out of the index;
    # the one fill statement then brings it in, as the program's bulk writers do.
    index = f"{content}_fts"
    conn.execute("BEGIN")
    conn.execute(f"INSERT INTO {index}_deferred (marker) VALUES (1)")
    insert_row()
    check(fts_matches(conn, index, "differe") == set(), f"{label}: FTS insert ran under the marker")
    conn.execute(f"INSERT INTO {index} (rowid, {columns}) SELECT rowid, {columns} FROM {content} WHERE id = ?",
                 (row_id,))
    conn.execute(f"DELETE FROM {index}_deferred")
    conn.execute("COMMIT")
    check(len(fts_matches(conn, index, "differe")) == 1, f"{label}: FTS bulk fill")
    fts_consistent(conn, index, f"{label} after a deferred fill")


def blob(n):
    return bytes([n]) * 16


def sanity_fresh(conn):
    """Rows through the final schema of a new database."""
    # Tenant seed and the flat-view seeds that became the tenant's.
    (value_json,) = conn.execute("SELECT value_json FROM app_settings WHERE key = 'tenant_id'").fetchone()
    tenant_hex = json.loads(value_json)
    check(re.fullmatch(r"[0-9a-f]{32}", tenant_hex) is not None, f"tenant_id seed {value_json!r}")
    tenant = bytes.fromhex(tenant_hex)
    seeds = dict(conn.execute("SELECT key, value_json FROM foldane_settings WHERE tenant_id = ?",
                              (tenant,)).fetchall())
    check(json.loads(seeds.get("flat_view_columns", "null"))
          == ["name", "path", "modified", "size", "type"], "flat_view_columns seed")
    patterns = seeds.get("flat_view_excluded_patterns", "{}")
    parsed = json.loads(patterns)
    check(patterns.startswith('{"dir_segments":[')
          and patterns == json.dumps(parsed, separators=(",", ":"), ensure_ascii=False),
          "excluded patterns seed is not compact with dir_segments first")
    check(len(parsed.get("dir_segments", [])) == 16 and parsed.get("file_extensions")
          == ["dll", "sys", "tmp", "cache", "lock", "pdb", "log"], "excluded patterns seed values")
    check(all(t % 1000 == 0 for (t,) in conn.execute("SELECT updated_at FROM foldane_settings")),
          "seed updated_at is not whole seconds")

    for palette in ("foldane_folder_colors", "kalora_event_colors"):
        check(conn.execute(f"SELECT * FROM {palette} ORDER BY id").fetchall() == PALETTE,
              f"{palette} rows")

    # Users: e-mail unique per tenant, and the violation text names wardel_users.email.
    insert_user = ("INSERT INTO wardel_users (id, tenant_id, display_name, email, created_at, updated_at) "
                   "VALUES (?, ?, 'U', ?, 1, 1)")
    conn.execute(insert_user, (blob(1), tenant, "a@x.fr"))
    conn.execute(insert_user, (blob(2), blob(9), "a@x.fr"))
    conn.execute(insert_user, (blob(3), tenant, None))
    conn.execute(insert_user, (blob(4), tenant, None))
    expect_error(conn, insert_user, (blob(5), tenant, "a@x.fr"), "wardel_users.email", "duplicate e-mail")

    # File explorer: FTS follows insert, rename, state change and delete; cascades.
    conn.execute("INSERT INTO foldane_disks (id, tenant_id, label, root_path, kind, last_seen, created_at) "
                 "VALUES (?, ?, 'Racine (/)', '/', 'internal', 1, 1)", (blob(1), tenant))
    conn.execute("INSERT INTO foldane_folders (id, tenant_id, disk_id, canonical_path, created_at) "
                 "VALUES (?, ?, ?, '/Écoles', 1)", (blob(1), tenant, blob(1)))
    conn.execute("INSERT INTO foldane_folders (id, tenant_id, disk_id, canonical_path, parent_id, color_id, created_at) "
                 "VALUES (?, ?, ?, '/Écoles/2024', ?, 3, 1)", (blob(2), tenant, blob(1), blob(1)))
    expect_error(conn, "INSERT INTO foldane_folders (id, tenant_id, disk_id, canonical_path, color_id, created_at) "
                 "VALUES (?, ?, ?, '/x', 9, 1)", (blob(3), tenant, blob(1)), "FOREIGN KEY", "unknown folder colour")
    conn.execute("INSERT INTO foldane_files (id, tenant_id, disk_id, canonical_path, name, ext, size, mtime, created_at) "
                 "VALUES (?, ?, ?, '/Écoles/Rentrée.PDF', 'Rentrée.PDF', 'pdf', 10, 5, 1)",
                 (blob(1), tenant, blob(1)))
    (file_rowid,) = conn.execute("SELECT rowid FROM foldane_files").fetchone()
    check(fts_matches(conn, "foldane_files_fts", "ecoles rentree") == {file_rowid}, "file FTS insert")
    check(conn.execute("SELECT state FROM foldane_files").fetchone()[0] == "active", "file state default")
    conn.execute("UPDATE foldane_files SET state = 'orphan', orphan_since = 7")
    conn.execute("UPDATE foldane_files SET name = 'Bilan.pdf', canonical_path = '/Écoles/Bilan.pdf'")
    check(fts_matches(conn, "foldane_files_fts", "rentree") == set(), "file FTS keeps the old name")
    check(fts_matches(conn, "foldane_files_fts", "bilan") == {file_rowid}, "file FTS misses the new name")
    check(len(fts_matches(conn, "foldane_folders_fts", "ecoles")) == 2, "folder FTS insert")
    fts_consistent(conn, "foldane_files_fts", "explorer")
    # A scan's marker holds the insert trigger back until the scan fills the rows itself.
    deferred_fill(conn, "foldane_files", "name, canonical_path, ext", blob(2), "explorer", lambda: conn.execute(
        "INSERT INTO foldane_files (id, tenant_id, disk_id, canonical_path, name, ext, size, mtime, created_at) "
        "VALUES (?, ?, ?, '/Écoles/Différé.txt', 'Différé.txt', 'txt', 1, 1, 1)", (blob(2), tenant, blob(1))))
    conn.execute("DELETE FROM foldane_files WHERE id = ?", (blob(2),))
    conn.execute("DELETE FROM foldane_folders WHERE id = ?", (blob(1),))
    check(conn.execute("SELECT count(*) FROM foldane_folders").fetchone()[0] == 0, "folder cascade to children")
    check(fts_matches(conn, "foldane_folders_fts", "ecoles") == set(), "folder FTS delete")
    conn.execute("DELETE FROM foldane_disks")
    check(conn.execute("SELECT count(*) FROM foldane_files").fetchone()[0] == 0, "disk cascade to files")
    check(fts_matches(conn, "foldane_files_fts", "bilan") == set(), "file FTS delete")
    fts_consistent(conn, "foldane_files_fts", "explorer after delete")
    fts_consistent(conn, "foldane_folders_fts", "explorer after delete")

    # Calendar.
    insert_event = ("INSERT INTO kalora_events (id, tenant_id, title, description, location, starts_at, ends_at, "
                    "all_day, metadata, created_at, updated_at) VALUES (?, ?, ?, NULL, 'Salle B', ?, ?, ?, ?, 1, 1)")
    conn.execute(insert_event, (blob(1), tenant, "Réunion d'équipe", 10, 10, 0, '{"habit":true}'))
    expect_error(conn, insert_event, (blob(2), tenant, "x", 10, 9, 0, None), "CHECK", "event ends before it starts")
    expect_error(conn, insert_event, (blob(3), tenant, "x", 1, 2, 2, None), "CHECK", "all_day outside 0/1")
    expect_error(conn, insert_event, (blob(4), tenant, "x", 1, 2, 0, "{not json"), "JSON", "invalid metadata")
    expect_error(conn, "UPDATE kalora_events SET color_id = 12", (), "FOREIGN KEY", "unknown event colour")
    (event_rowid,) = conn.execute("SELECT rowid FROM kalora_events").fetchone()
    check(fts_matches(conn, "kalora_events_fts", '"reu"* "equipe"*') == {event_rowid}, "event FTS insert")
    conn.execute("UPDATE kalora_events SET deleted_at = 5")
    check(fts_matches(conn, "kalora_events_fts", "salle") == {event_rowid}, "soft-deleted event left the index")
    fts_consistent(conn, "kalora_events_fts", "calendar")
    # An import's marker holds the insert trigger back until the import fills the rows itself.
    deferred_fill(conn, "kalora_events", "title, description, location", blob(5), "calendar",
                  lambda: conn.execute(insert_event, (blob(5), tenant, "Différé", 10, 10, 0, None)))
    conn.execute("DELETE FROM kalora_events")
    fts_consistent(conn, "kalora_events_fts", "calendar after delete")

    # Spreadsheets: STRICT types, checks, cascades from workbook and sheet.
    t = tenant_hex
    conn.execute("INSERT INTO tabrio_spreadsheets (id, tenant_id, name, created_at, updated_at) "
                 "VALUES ('w1', ?, 'Budget', 1, 1)", (t,))
    conn.execute("INSERT INTO tabrio_sheets (id, spreadsheet_id, tenant_id, name, order_index, created_at, updated_at) "
                 "VALUES ('s1', 'w1', ?, 'Feuille 1', 0, 1, 1)", (t,))
    check(conn.execute("SELECT row_count, col_count, color_id FROM tabrio_sheets").fetchone() == (1000, 26, None),
          "sheet defaults")
    insert_cell = ("INSERT INTO tabrio_cells (sheet_id, tenant_id, row, col, value, data_type, created_at, updated_at) "
                   "VALUES ('s1', ?, ?, ?, '=A1', ?, 1, 1)")
    conn.execute(insert_cell, (t, 0, 0, "formula"))
    expect_error(conn, insert_cell, (t, "zero", 1, "text"), "cannot store TEXT value in INTEGER column",
                 "STRICT cell row")
    expect_error(conn, insert_cell, (t, -1, 1, "text"), "CHECK", "negative cell row")
    expect_error(conn, insert_cell, (t, 1, 1, "money"), "CHECK", "unknown cell data type")
    expect_error(conn, insert_cell, (t, 0, 0, "text"), "UNIQUE", "second cell at one position")
    expect_error(conn, "INSERT INTO tabrio_cell_metadata (sheet_id, tenant_id, row, col, font_weight) "
                 "VALUES ('s1', ?, 0, 0, 'heavy')", (t,), "CHECK", "unknown font weight")
    conn.execute("INSERT INTO tabrio_cell_metadata (sheet_id, tenant_id, row, col, color_hex) "
                 "VALUES ('s1', ?, 3, 3, 'anything')", (t,))
    conn.execute("INSERT INTO tabrio_named_ranges (id, tenant_id, spreadsheet_id, sheet_id, name, range_ref, "
                 "created_at, updated_at) VALUES ('n1', ?, 'w1', 's1', 'Total', 'A1:B2', 1, 1)", (t,))
    conn.execute("INSERT INTO tabrio_named_ranges (id, tenant_id, spreadsheet_id, name, range_ref, "
                 "created_at, updated_at) VALUES ('n2', ?, 'w1', 'TOTAL', 'A1', 1, 1)", (t,))
    expect_error(conn, "INSERT INTO tabrio_named_ranges (id, tenant_id, spreadsheet_id, name, range_ref, "
                 "created_at, updated_at) VALUES ('n3', ?, 'w1', 'Total', 'A1', 1, 1)", (t,), "UNIQUE",
                 "duplicate range name")
    conn.execute("INSERT INTO tabrio_sheet_settings (tenant_id, sheet_id, key, value_json, updated_at) "
                 "VALUES (?, 's1', 'freeze', '{}', 1)", (t,))
    conn.execute("INSERT INTO tabrio_spreadsheet_settings (tenant_id, spreadsheet_id, key, value_json, updated_at) "
                 "VALUES (?, 'w1', 'python_script', '\"x\"', 1)", (t,))
    conn.execute("INSERT INTO tabrio_spreadsheet_snapshots (id, tenant_id, spreadsheet_id, name, payload_json, "
                 "snapshot_at) VALUES ('v1', ?, 'w1', 'Budget', '{}', 1)", (t,))
    check(conn.execute("SELECT kind FROM tabrio_spreadsheet_snapshots").fetchone()[0] == "manual",
          "workbook version kind default")
    conn.execute("DELETE FROM tabrio_sheets WHERE id = 's1'")
    check(conn.execute("SELECT (SELECT count(*) FROM tabrio_cells) + (SELECT count(*) FROM tabrio_cell_metadata)"
                       " + (SELECT count(*) FROM tabrio_sheet_settings) + (SELECT count(*) FROM tabrio_named_ranges"
                       " WHERE sheet_id IS NOT NULL)").fetchone()[0] == 0, "sheet cascade")
    check(conn.execute("SELECT count(*) FROM tabrio_named_ranges").fetchone()[0] == 1,
          "workbook-scoped range went with a sheet")
    conn.execute("DELETE FROM tabrio_spreadsheets")
    check(conn.execute("SELECT (SELECT count(*) FROM tabrio_named_ranges) + (SELECT count(*) FROM "
                       "tabrio_spreadsheet_settings) + (SELECT count(*) FROM tabrio_spreadsheet_snapshots)")
          .fetchone()[0] == 0, "workbook cascade")

    # Documents and what hangs off them.
    conn.execute("INSERT INTO scriva_documents (id, tenant_id, title, content_json, created_at, updated_at) "
                 "VALUES ('d1', ?, 'Roman', '{}', 1, 1)", (t,))
    expect_error(conn, "UPDATE scriva_documents SET color_id = 9", (), "CHECK", "document colour 9")
    conn.execute("INSERT INTO scriva_entities (id, tenant_id, document_id, type, name, created_at, updated_at) "
                 "VALUES ('e1', ?, 'd1', 'object', 'Épée', 1, 1)", (t,))
    expect_error(conn, "INSERT INTO scriva_entities (id, tenant_id, type, name, created_at, updated_at) "
                 "VALUES ('e2', ?, 'Character', 'x', 1, 1)", (t,), "CHECK", "entity type in capitals")
    conn.execute("INSERT INTO scriva_mentions (id, tenant_id, document_id, entity_id, position_from, position_to, "
                 "created_at) VALUES ('m1', ?, 'd1', 'e1', 3, 7, 1)", (t,))
    expect_error(conn, "INSERT INTO scriva_mentions (id, tenant_id, document_id, entity_id, position_from, "
                 "position_to, created_at) VALUES ('m2', ?, 'd1', 'e1', 7, 3, 1)", (t,), "CHECK",
                 "mention ending before it starts")
    conn.execute("INSERT INTO scriva_narrative_time (id, tenant_id, document_id, label, story_order, created_at, "
                 "updated_at) VALUES ('nt1', ?, 'd1', 'Aube', 1, 1, 1)", (t,))
    conn.execute("INSERT INTO scriva_entity_facts (id, tenant_id, entity_id, fact_kind, narrative_time_id, "
                 "source_mention_id, created_at, updated_at) VALUES ('f1', ?, 'e1', 'presence', 'nt1', 'm1', 1, 1)",
                 (t,))
    check(conn.execute("SELECT is_transition, origin FROM scriva_entity_facts").fetchone() == (0, "manual"),
          "fact defaults")
    expect_error(conn, "INSERT INTO scriva_document_profiles VALUES ('d1', 'poete', 1)", (), "CHECK",
                 "unknown writing profile")
    conn.execute("INSERT INTO scriva_document_profiles VALUES ('d1', 'romancier', 1)")
    expect_error(conn, "INSERT INTO deckaro_overlay_settings (document_id, tenant_id, master_id, updated_at) "
                 "VALUES ('d1', ?, 'Frame', 1)", (t,), "CHECK", "unknown master")
    conn.execute("INSERT INTO deckaro_slide_overlays (id, tenant_id, document_id, slide_index, overlay_json, "
                 "created_at, updated_at) VALUES ('o1', ?, 'd1', 1000000, '{}', 1, 1)", (t,))
    conn.execute("INSERT INTO scriva_document_snapshots (id, tenant_id, document_id, title, content_json, "
                 "snapshot_at) VALUES ('sn1', ?, 'd1', 'Roman', '{}', 1)", (t,))
    conn.execute("INSERT INTO scriva_snapshot_blobs VALUES (?, 'd1', 'ab', 'data:x', 1)", (t,))
    conn.execute("DELETE FROM scriva_documents")
    check(conn.execute("SELECT document_id FROM scriva_entities").fetchone() == (None,),
          "entity should become global when its document goes")
    check(conn.execute("SELECT narrative_time_id, source_mention_id FROM scriva_entity_facts").fetchone()
          == (None, None), "fact references should be cleared")
    leftovers = conn.execute(
        "SELECT (SELECT count(*) FROM scriva_mentions) + (SELECT count(*) FROM scriva_narrative_time)"
        " + (SELECT count(*) FROM scriva_document_profiles) + (SELECT count(*) FROM deckaro_slide_overlays)"
        " + (SELECT count(*) FROM scriva_document_snapshots) + (SELECT count(*) FROM scriva_snapshot_blobs)"
    ).fetchone()[0]
    check(leftovers == 0, "document cascade")
    conn.execute("DELETE FROM scriva_entities")
    check(conn.execute("SELECT count(*) FROM scriva_entity_facts").fetchone()[0] == 0, "entity cascade to facts")

    # Action plans.
    insert_action = ("INSERT INTO actions (id, tenant_id, parent_id, title, status, priority, depth, created_at, "
                     "updated_at) VALUES (?, ?, ?, 'x', ?, ?, ?, 1, 1)")
    conn.execute(insert_action, ("a1", t, None, "todo", "high", 0))
    conn.execute(insert_action, ("a2", t, "a1", "in_progress", "low", 1))
    expect_error(conn, insert_action, ("a3", t, None, "doing", "low", 0), "CHECK", "unknown status")
    expect_error(conn, insert_action, ("a3", t, None, "todo", "urgent", 0), "CHECK", "unknown priority")
    expect_error(conn, insert_action, ("a3", t, None, "todo", "low", 3), "CHECK", "depth 3")
    conn.execute("INSERT INTO action_tags (action_id, tag) VALUES ('a1', 'Urgent'), ('a1', 'urgent')")
    conn.execute("INSERT INTO action_sources (action_id, source_type, source_id, source_label, source_deep_link, "
                 "created_at) VALUES ('a1', 'notella_note', 'n1', 'Note', '/notella/n1', 1)")
    check(conn.execute("SELECT is_primary FROM action_sources").fetchone()[0] == 1, "source is_primary default")
    conn.execute("INSERT INTO project_metadata (action_id, owner_user_id) VALUES ('a1', 'moi')")
    conn.execute("DELETE FROM actions WHERE id = 'a1'")
    check(conn.execute("SELECT parent_id FROM actions WHERE id = 'a2'").fetchone() == (None,),
          "child action keeps a dangling parent")
    check(conn.execute("SELECT (SELECT count(*) FROM action_tags) + (SELECT count(*) FROM action_sources)"
                       " + (SELECT count(*) FROM project_metadata)").fetchone()[0] == 0, "action cascade")

    # Notes: the index holds live notes only, across trash and restore.
    insert_note = ("INSERT INTO notella_notes (id, tenant_id, title, content_md, content_text, created_at, "
                   "updated_at, deleted_at) VALUES (?, ?, ?, '', ?, 1, 1, ?)")
    conn.execute(insert_note, ("n1", t, "École", "projet alpha", None))
    conn.execute(insert_note, ("n2", t, "Corbeille", "projet beta", 9))
    rowid = dict(conn.execute("SELECT id, rowid FROM notella_notes").fetchall())
    check(fts_matches(conn, "notella_notes_fts", "projet") == {rowid["n1"]}, "note FTS holds only live notes")
    conn.execute("UPDATE notella_notes SET deleted_at = 5 WHERE id = 'n1'")
    check(fts_matches(conn, "notella_notes_fts", "ecole") == set(), "trashed note still indexed")
    conn.execute("UPDATE notella_notes SET deleted_at = NULL WHERE id = 'n2'")
    conn.execute("UPDATE notella_notes SET deleted_at = NULL, title = 'Lycée' WHERE id = 'n1'")
    check(fts_matches(conn, "notella_notes_fts", "lycee") == {rowid["n1"]}, "restored note not indexed")
    check(fts_matches(conn, "notella_notes_fts", "ecole") == set(), "note FTS keeps the old title")
    check(fts_matches(conn, "notella_notes_fts", "beta") == {rowid["n2"]}, "restored note not indexed")
    fts_consistent(conn, "notella_notes_fts", "notes")
    expect_error(conn, "UPDATE notella_notes SET pinned = 2", (), "CHECK", "pinned outside 0/1")
    check(conn.execute("SELECT pinned FROM notella_notes WHERE id = 'n1'").fetchone()[0] == 0, "pinned default")
    insert_tag = "INSERT INTO notella_note_tags (id, tenant_id, note_id, tag, created_at) VALUES (?, ?, 'n1', ?, 1)"
    conn.execute(insert_tag, ("g1", t, "Projet"))
    conn.execute(insert_tag, ("g2", t, "Été"))
    conn.execute(insert_tag, ("g3", t, "été"))
    expect_error(conn, insert_tag, ("g4", t, "PROJET"), "UNIQUE", "tag differing in ASCII case")
    conn.execute("INSERT INTO notella_note_aliases (id, tenant_id, note_id, alias, created_at) "
                 "VALUES ('al1', ?, 'n1', 'ADR', 1)", (t,))
    expect_error(conn, "INSERT INTO notella_note_aliases (id, tenant_id, note_id, alias, created_at) "
                 "VALUES ('al2', ?, 'n2', 'adr', 1)", (t,), "UNIQUE", "alias differing in ASCII case")
    expect_error(conn, "INSERT INTO notella_bridges (id, tenant_id, note_id, artefact_kind, artefact_ref, "
                 "created_at) VALUES ('b1', ?, 'n1', 'deckaro_deck', 'x', 1)", (t,), "CHECK",
                 "unknown artefact kind")
    conn.execute("INSERT INTO notella_links (id, tenant_id, source_note_id, target_title, created_at) "
                 "VALUES ('l1', ?, 'n1', 'Lycée', 1)", (t,))
    conn.execute("DELETE FROM notella_notes WHERE id = 'n1'")
    check(conn.execute("SELECT (SELECT count(*) FROM notella_note_tags) + (SELECT count(*) FROM notella_links)"
                       " + (SELECT count(*) FROM notella_note_aliases)").fetchone()[0] == 0, "note cascade")
    check(fts_matches(conn, "notella_notes_fts", "lycee") == set(), "deleted note still indexed")
    fts_consistent(conn, "notella_notes_fts", "notes after delete")

    # Assistant, mail, decks.
    conn.execute("INSERT INTO mindra_settings (tenant_id, updated_at) VALUES (?, 1)", (t,))
    check(conn.execute("SELECT level FROM mindra_settings").fetchone()[0] == "N0", "assistant level default")
    expect_error(conn, "UPDATE mindra_settings SET level = 'N3'", (), "CHECK", "assistant level N3")
    expect_error(conn, "INSERT INTO mindra_audit_log (id, tenant_id, created_at, updated_at, provider, model, "
                 "task_type, outcome, request_bytes, duration_ms) VALUES ('x', ?, 1, 1, 'p', 'm', 't', 'ko', 1, 1)",
                 (t,), "CHECK", "audit outcome")
    expect_error(conn, "INSERT INTO postiva_accounts VALUES ('p1', ?, 'a@x.fr', '', '', 993, '', 465, 2, 1)",
                 (t,), "CHECK", "use_tls outside 0/1")
    conn.execute("INSERT INTO deckaro_decks (tenant_id, id, name, deck_json, created_at, updated_at) "
                 "VALUES (?, 'k1', 'Deck', '{}', 1, 1)", (t,))
    conn.execute("INSERT INTO deckaro_deck_snapshots (id, tenant_id, deck_id, name, deck_json, snapshot_at) "
                 "VALUES ('ks1', ?, 'k1', 'Deck', '{}', 1)", (t,))
    conn.execute("INSERT INTO deckaro_deck_blobs VALUES (?, 'k1', 'ab', 'data:x', 1)", (t,))
    conn.execute("DELETE FROM deckaro_decks")
    check(conn.execute("SELECT (SELECT count(*) FROM deckaro_deck_snapshots) + (SELECT count(*) FROM "
                       "deckaro_deck_blobs)").fetchone()[0] == 0, "deck cascade")

    check(conn.execute("PRAGMA foreign_key_check").fetchall() == [], "foreign keys broken by the sanity pass")


def sanity_upgrade(migrations):
    """A database that lived through the early versions keeps its rows on the way up."""
    conn = open_database()
    migrate(conn, migrations, 3)
    # The first palette held other colours; folders pointed into it.
    conn.execute("INSERT INTO foldane_folder_colors (id, name, hex_value) VALUES (1, 'vieux', '#000000')")
    insert_user = ("INSERT INTO wardel_users (id, display_name, email, created_at, updated_at) "
                   "VALUES (?, 'U', ?, 1, 1)")
    conn.execute(insert_user, (blob(1), "a@x.fr"))
    conn.execute(insert_user, (blob(2), None))
    conn.execute("INSERT INTO foldane_disks (id, label, root_path, kind, last_seen, created_at) "
                 "VALUES (?, 'Racine (/)', '/', 'internal', 1, 1)", (blob(1),))
    conn.execute("INSERT INTO foldane_folders (id, disk_id, canonical_path, color_id, created_at) "
                 "VALUES (?, ?, '/Écoles', 1, 1)", (blob(1), blob(1)))
    conn.execute("INSERT INTO foldane_folders (id, disk_id, canonical_path, parent_id, created_at) "
                 "VALUES (?, ?, '/Écoles/2024', ?, 1)", (blob(2), blob(1), blob(1)))
    conn.execute("INSERT INTO foldane_files (id, disk_id, canonical_path, name, ext, size, mtime, created_at) "
                 "VALUES (?, ?, '/Écoles/Rentrée.pdf', 'Rentrée.pdf', 'pdf', 1, 1, 1)", (blob(1), blob(1)))

    migrate(conn, migrations, 4)
    check(conn.execute("SELECT count(*) FROM foldane_folders WHERE color_id IS NOT NULL").fetchone()[0] == 0,
          "colours of the old palette survived the palette swap")
    conn.execute("UPDATE foldane_folders SET color_id = 6 WHERE id = ?", (blob(2),))

    migrate(conn, migrations, 8)
    (value_json,) = conn.execute("SELECT value_json FROM app_settings WHERE key = 'tenant_id'").fetchone()
    tenant = bytes.fromhex(json.loads(value_json))
    check(len(tenant) == 16, "tenant id is not 16 bytes")
    for table, count in (("wardel_users", 2), ("foldane_disks", 1), ("foldane_folders", 2),
                         ("foldane_files", 1), ("foldane_settings", 2)):
        rows = conn.execute(f"SELECT count(*), count(DISTINCT tenant_id), MIN(tenant_id) FROM {table}").fetchone()
        check(rows == (count, 1, tenant), f"{table} after the tenant rebuild: {rows}")
    check(conn.execute("SELECT parent_id, color_id FROM foldane_folders WHERE id = ?", (blob(2),)).fetchone()
          == (blob(1), 6), "folder links lost in the tenant rebuild")
    check(len(fts_matches(conn, "foldane_files_fts", "rentree")) == 1, "file FTS back-fill")
    check(len(fts_matches(conn, "foldane_folders_fts", "ecoles")) == 2, "folder FTS back-fill")
    fts_consistent(conn, "foldane_files_fts", "upgrade")
    fts_consistent(conn, "foldane_folders_fts", "upgrade")

    insert_event = ("INSERT INTO kalora_events (id, tenant_id, title, starts_at, ends_at, created_at, updated_at, "
                    "deleted_at) VALUES (?, ?, ?, 1, 2, 1, 1, ?)")
    conn.execute(insert_event, (blob(1), tenant, "Réunion", None))
    conn.execute(insert_event, (blob(2), tenant, "Réunion annulée", 5))
    migrate(conn, migrations, 16)
    check(len(fts_matches(conn, "kalora_events_fts", "reunion")) == 1, "event FTS back-fill of live events")
    fts_consistent(conn, "kalora_events_fts", "upgrade")

    t = tenant.hex()
    conn.execute("INSERT INTO scriva_documents (id, tenant_id, title, content_json, created_at, updated_at) "
                 "VALUES ('d1', ?, 'Roman', '{}', 1, 1)", (t,))
    insert_entity = ("INSERT INTO scriva_entities (id, tenant_id, document_id, type, name, created_at, updated_at) "
                     "VALUES (?, ?, 'd1', ?, 'x', 1, 1)")
    conn.execute(insert_entity, ("e1", t, "character"))
    expect_error(conn, insert_entity, ("e2", t, "object"), "CHECK", "object entity before the rebuild")
    conn.execute("INSERT INTO scriva_mentions (id, tenant_id, document_id, entity_id, position_from, position_to, "
                 "created_at) VALUES ('m1', ?, 'd1', 'e1', 0, 1, 1)", (t,))

    migrate(conn, migrations, 30)
    check(conn.execute("SELECT count(*) FROM scriva_mentions").fetchone()[0] == 1,
          "the entity rebuild deleted mentions")
    check(conn.execute("SELECT type FROM scriva_entities").fetchall() == [("character",)], "entity rows lost")
    conn.execute(insert_entity, ("e2", t, "object"))
    conn.execute("DELETE FROM scriva_entities WHERE id = 'e1'")
    check(conn.execute("SELECT count(*) FROM scriva_mentions").fetchone()[0] == 0,
          "mentions no longer follow the rebuilt entity table")
    insert_note = ("INSERT INTO notella_notes (id, tenant_id, title, content_md, created_at, updated_at, deleted_at) "
                   "VALUES (?, ?, ?, '', 1, 1, ?)")
    conn.execute(insert_note, ("n1", t, "Vivante", None))
    conn.execute(insert_note, ("n2", t, "Vivante corbeille", 3))
    conn.execute("INSERT INTO scriva_document_snapshots (id, tenant_id, document_id, title, content_json, "
                 "snapshot_at) VALUES ('s1', ?, 'd1', 'Roman', '{}', 1)", (t,))

    migrate(conn, migrations, LATEST_SCHEMA_VERSION)
    check(len(fts_matches(conn, "foldane_files_fts", "rentree")) == 1, "file FTS lost in the upgrade")
    fts_consistent(conn, "foldane_files_fts", "upgrade to the latest version")
    conn.execute("INSERT INTO foldane_files (id, tenant_id, disk_id, canonical_path, name, ext, size, mtime, created_at) "
                 "VALUES (?, ?, ?, '/Écoles/Bilan.pdf', 'Bilan.pdf', 'pdf', 1, 1, 1)", (blob(3), tenant, blob(1)))
    check(len(fts_matches(conn, "foldane_files_fts", "bilan")) == 1, "file FTS insert after the upgrade")
    check(conn.execute("EXPLAIN QUERY PLAN SELECT id FROM foldane_files WHERE tenant_id = ? AND disk_id = ?",
                       (tenant, blob(1))).fetchall()[0][3].startswith("SEARCH foldane_files USING INDEX"),
          "files of a disk are no longer found through an index")
    # Files have no index on the path alone: a look-up by path, a folder's range of paths (rename
    # and delete) and the counts of linked actions reach the rows through the unique key, one
    # search per disk of the tenant, and the file's own key comes first in the plan.
    check(conn.execute("SELECT count(*) FROM sqlite_master WHERE name IN "
                       "('idx_foldane_files_canonical', 'idx_foldane_files_disk_mtime')").fetchone() == (0,),
          "a file index that every scanned file paid for and no query needs is back")
    # The flat view reads a disk's active files, its newest among them, through the unique key.
    flat = conn.execute("EXPLAIN QUERY PLAN SELECT id, name, canonical_path, ext, size, mtime, state, rowid "
                        "FROM foldane_files WHERE tenant_id = ? AND disk_id = ? AND state = 'active'",
                        (tenant, blob(1))).fetchall()
    check([row[3] for row in flat] == ["SEARCH foldane_files USING INDEX sqlite_autoindex_foldane_files_2 "
                                       "(tenant_id=? AND disk_id=?)"], f"the flat view walks the files: {flat}")
    tenant_files = "tenant_id = :t AND disk_id IN (SELECT id FROM foldane_disks WHERE tenant_id = :t)"
    unique_key = "SEARCH foldane_files USING {}INDEX sqlite_autoindex_foldane_files_2 (tenant_id=? AND disk_id=? AND canonical_path"
    by_path = {"t": tenant, "path": "/Écoles/Bilan.pdf", "lower": "/Écoles/", "upper": "/Écoles0"}
    for sql, covering, key in (
            (f"SELECT id FROM foldane_files WHERE {tenant_files} AND canonical_path = :path AND state = 'active'",
             "", "=?)"),
            (f"DELETE FROM foldane_files WHERE {tenant_files} AND canonical_path = :path", "COVERING ", "=?)"),
            (f"DELETE FROM foldane_files WHERE {tenant_files} AND canonical_path >= :lower AND canonical_path < :upper",
             "COVERING ", ">? AND canonical_path<?)"),
            ("UPDATE foldane_files SET canonical_path = 'x' || substr(canonical_path, 3) "
             f"WHERE {tenant_files} AND canonical_path >= :lower AND canonical_path < :upper",
             "COVERING ", ">? AND canonical_path<?)")):
        plan = conn.execute("EXPLAIN QUERY PLAN " + sql, by_path).fetchall()
        check(plan[0][3] == unique_key.format(covering) + key,
              "file rows by path miss the unique key: " + plan[0][3])
    linked = conn.execute(
        "EXPLAIN QUERY PLAN SELECT m.canonical_path, COUNT(*) FROM foldane_files m "
        "CROSS JOIN action_sources s ON lower(hex(m.id)) = s.source_id CROSS JOIN actions a ON a.id = s.action_id "
        "WHERE m.tenant_id = :t AND m.disk_id IN (SELECT d.id FROM foldane_disks d WHERE d.tenant_id = :t) "
        "AND m.state = 'active' AND a.tenant_id = :thex AND s.source_type = 'foldane_file' "
        "AND m.canonical_path IN (SELECT value FROM json_each(:paths)) GROUP BY m.canonical_path",
        {"t": tenant, "thex": tenant.hex(), "paths": '["/Écoles/Bilan.pdf"]'}).fetchall()
    check(linked[0][3] == "SEARCH m USING INDEX sqlite_autoindex_foldane_files_2 (tenant_id=? AND disk_id=? AND "
          "canonical_path=?)", "the counts of a folder's linked actions do not start from its files: " + linked[0][3])
    check(conn.execute("SELECT v FROM foldane_files_fts_config WHERE k = 'automerge'").fetchone() == (16,),
          "the files' full-text index merges at its default again")
    check(len(fts_matches(conn, "notella_notes_fts", "vivante")) == 1, "note FTS back-fill of live notes")
    fts_consistent(conn, "notella_notes_fts", "upgrade")
    check(conn.execute("SELECT kind FROM scriva_document_snapshots").fetchone()[0] == "manual",
          "older versions should read as milestones")
    check(conn.execute("SELECT device_id, color_hex, page_properties FROM scriva_documents").fetchone()
          == (None, None, None), "added document columns are not NULL on old rows")
    check(conn.execute("PRAGMA integrity_check").fetchone()[0] == "ok", "integrity_check after upgrade")
    conn.close()


def main():
    folder = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent
    try:
        migrations = load_migrations(folder)
        lint(migrations)
        conn = open_database()
        migrate(conn, migrations, LATEST_SCHEMA_VERSION)
        check_schema(conn, read_expected(folder / "expected_schema.txt"))
        sanity_fresh(conn)
        conn.close()
        sanity_upgrade(migrations)
    except (MigrationError, sqlite3.Error) as error:
        fail(str(error))
    if FAILURES:
        print(f"{len(FAILURES)} failure(s)")
        return 1
    print(f"ok: {LATEST_SCHEMA_VERSION} migrations applied; schema, constraints, cascades and FTS triggers hold")
    return 0


if __name__ == "__main__":
    sys.exit(main())
