// Every indexed file of one disk: the recently modified ones, category filters and a sortable
// table with a choice of columns. The back end sorts; the panel shows the lists as given.
import { useEffect, useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { File, Settings } from "lucide-react";
import * as api from "../api";
import type { FlatViewFile, FlatViewSortBy, SortDirection } from "../api";
import { formatDay, formatMtime, formatSize } from "../rules/format";
import { nextSort } from "../rules/listing";
import { breadcrumbOf } from "../rules/paths";
import { DEFAULT_FLAT_COLUMNS, FLAT_CATEGORIES, SORTABLE_COLUMNS, flatRoot, orderedColumns, type FlatCategory, type FlatColumn } from "../rules/flat";
import { navigate, openFile, setView, useFoldane } from "../store";
import { ActionBadge } from "../page/ActionBadge";
import { useShade } from "../page/shades";
import { FlatSettingsDialog } from "./FlatSettingsDialog";

type Loaded = { readonly recent: FlatViewFile[]; readonly files: FlatViewFile[] };

export function FlatViewPanel() {
  const { t } = useTranslation("foldane");
  const disks = useFoldane((s) => s.disks);
  const current = useFoldane((s) => s.current);
  const reload = useFoldane((s) => s.flatReload);
  const root = flatRoot(disks ?? [], current);
  const [category, setCategory] = useState<FlatCategory>("documents");
  const [sort, setSort] = useState<{ column: FlatViewSortBy; direction: SortDirection }>({ column: "modified", direction: "desc" });
  const [columns, setColumns] = useState<FlatColumn[]>([...DEFAULT_FLAT_COLUMNS]);
  const [loaded, setLoaded] = useState<Loaded | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [recentOpen, setRecentOpen] = useState(true);
  const [settingsOpen, setSettingsOpen] = useState(false);
  const [counts, setCounts] = useState<Record<string, number>>({});
  const [colors, setColors] = useState<Record<string, api.FolderColor | null>>({});

  useEffect(() => {
    api.getFlatViewColumns().then(
      (saved) => saved.length > 0 && setColumns(orderedColumns(saved)),
      () => undefined,
    );
  }, []);

  useEffect(() => {
    if (root === null) return;
    let fresh = true;
    setLoaded(null);
    setError(null);
    api.flatView({ rootPath: root, category, sortBy: sort.column, sortDir: sort.direction }).then(
      (reply) => fresh && setLoaded({ recent: reply.recently_modified, files: reply.filtered_files }),
      (failure: unknown) => {
        if (!fresh) return;
        // A disk nothing was indexed on yet has no files to show: that is the empty state.
        if (api.isUnindexedDisk(failure)) setLoaded({ recent: [], files: [] });
        else {
          setLoaded({ recent: [], files: [] });
          setError(api.foldaneErrorText(failure));
        }
      },
    );
    return () => {
      fresh = false;
    };
  }, [root, category, sort, reload]);

  const paths = useMemo(() => [...new Set([...(loaded?.recent ?? []), ...(loaded?.files ?? [])].map((file) => file.canonical_path))], [loaded]);
  useEffect(() => {
    if (paths.length === 0) return setCounts({});
    let fresh = true;
    api.countActionsByPaths("foldane_file", paths).then(
      (reply) => fresh && setCounts(reply),
      () => fresh && setCounts({}),
    );
    return () => {
      fresh = false;
    };
  }, [paths]);
  useEffect(() => {
    const segments = [...new Set((loaded?.files ?? []).flatMap((file) => (file.parent_path ? breadcrumbOf(file.parent_path, false).map((s) => s.path) : [])))];
    if (segments.length === 0) return;
    let fresh = true;
    api.resolveFolderColors(segments).then(
      (reply) => fresh && setColors(Object.fromEntries(segments.map((path, i) => [path, reply[i] ?? null]))),
      () => undefined,
    );
    return () => {
      fresh = false;
    };
  }, [loaded]);

  if (root === null) return <p className="m-8 text-muted">{t("flat.chooseDisk")}</p>;
  const empty = loaded !== null && loaded.recent.length === 0 && loaded.files.length === 0;

  return (
    <div className="flex min-h-0 flex-1 flex-col gap-3 overflow-auto p-4" data-testid="flat-view">
      <div className="flex justify-end">
        <button type="button" aria-label={t("flat.settingsButton")} title={t("flat.settingsButton")} className="rounded p-2 hover:bg-page" onClick={() => setSettingsOpen(true)}>
          <Settings className="h-4 w-4" />
        </button>
      </div>
      {loaded === null && !error && <p className="text-muted">{t("flat.loading")}</p>}
      {error && (
        <p role="alert" className="text-danger">
          {error}
        </p>
      )}
      {loaded && loaded.recent.length > 0 && (
        <section aria-label={t("flat.recentLabel")} className="rounded-md border border-line">
          <button type="button" aria-expanded={recentOpen} className="flex w-full justify-between px-3 py-2 text-sm font-semibold" onClick={() => setRecentOpen(!recentOpen)}>
            {t("flat.recentTitle")}
            <span className="text-muted">{loaded.recent.length}</span>
          </button>
          {recentOpen && (
            <ul className="divide-y divide-line">
              {loaded.recent.map((file) => (
                <li key={file.id} className="flex items-center gap-2 px-3 py-1 text-sm" onDoubleClick={() => void openFile(file.canonical_path)}>
                  <File className="h-4 w-4 shrink-0" />
                  <span className="truncate" title={file.name}>
                    {file.name}
                  </span>
                  <ActionBadge count={counts[file.canonical_path] ?? 0} />
                  <button type="button" aria-label={t("flat.parentLabel")} title={t("flat.openPath", { path: file.parent_path })} className="flex-1 truncate text-left text-muted hover:underline" onClick={() => openInTree(file.parent_path)}>
                    {breadcrumbOf(file.parent_path, false)
                      .map((s) => s.label)
                      .join(" › ")}
                  </button>
                  <span className="text-muted">{formatDay(file.mtime)}</span>
                </li>
              ))}
            </ul>
          )}
        </section>
      )}
      <div role="group" aria-label={t("flat.categoriesLabel")} className="flex flex-wrap gap-1">
        {FLAT_CATEGORIES.map((name) => (
          <button key={name} type="button" aria-pressed={category === name} className="rounded-full border border-line px-3 py-1 text-sm aria-pressed:bg-accent aria-pressed:text-accent-ink" onClick={() => setCategory(name)}>
            {t(`categoryPills.${name}`)}
          </button>
        ))}
      </div>
      {empty ? (
        <div className="rounded-md border border-dashed border-line p-6 text-center" data-testid="flat-empty">
          <p className="font-semibold">{t("flat.emptyTitle")}</p>
          <p className="text-sm text-muted">{t("flat.emptyHint")}</p>
        </div>
      ) : (
        loaded && (
          <table className="w-full text-sm" data-testid="flat-table">
            <thead>
              <tr className="border-b border-line text-left text-xs text-muted">
                {columns.map((column) => (
                  <th key={column} className="px-2 py-1 font-semibold" aria-sort={sort.column === column ? (sort.direction === "asc" ? "ascending" : "descending") : undefined}>
                    {SORTABLE_COLUMNS.has(column) ? (
                      <button type="button" className="hover:text-ink" onClick={() => setSort(nextSort(sort, column as FlatViewSortBy))}>
                        {t(`flatColumns.${column}`)}
                      </button>
                    ) : (
                      t(`flatColumns.${column}`)
                    )}
                  </th>
                ))}
              </tr>
            </thead>
            <tbody>
              {loaded.files.length === 0 ? (
                <tr>
                  <td colSpan={columns.length} className="p-3 text-muted">
                    {t("flat.emptyCategory")}
                  </td>
                </tr>
              ) : (
                loaded.files.map((file) => (
                  <tr key={file.id} data-testid="flat-row" className="border-b border-line hover:bg-page" onDoubleClick={() => void openFile(file.canonical_path)}>
                    {columns.map((column) => (
                      <td key={column} className={`px-2 py-1 ${column === "size" ? "text-right" : ""}`}>
                        <Cell column={column} file={file} count={counts[file.canonical_path] ?? 0} colors={colors} />
                      </td>
                    ))}
                  </tr>
                ))
              )}
            </tbody>
          </table>
        )
      )}
      {settingsOpen && <FlatSettingsDialog columns={columns} onSaved={setColumns} onClose={() => setSettingsOpen(false)} />}
    </div>
  );
}

function openInTree(path: string) {
  setView("tree");
  navigate(path);
}

function Cell({ column, file, count, colors }: { column: FlatColumn; file: FlatViewFile; count: number; colors: Record<string, api.FolderColor | null> }) {
  const { t } = useTranslation("foldane");
  const shade = useShade();
  switch (column) {
    case "name":
      return (
        <span className="flex items-center gap-2">
          <File className="h-4 w-4 shrink-0" />
          <span className="truncate" title={file.name}>
            {file.name}
          </span>
          <ActionBadge count={count} />
        </span>
      );
    case "path":
      if (!file.parent_path) return <>—</>;
      return (
        <span aria-label={t("flat.parentLabel")} className="flex flex-wrap items-center gap-1">
          {breadcrumbOf(file.parent_path, false).map((segment, index) => (
            <span key={segment.path} className="flex items-center gap-1">
              {index > 0 && <span className="text-muted">›</span>}
              {shade(colors[segment.path]) && <span aria-hidden className="h-2 w-2 rounded-full" style={{ background: shade(colors[segment.path]) }} />}
              <button type="button" title={t("flat.openPath", { path: segment.path })} className="hover:underline" onClick={() => openInTree(segment.path)}>
                {segment.label}
              </button>
            </span>
          ))}
        </span>
      );
    case "modified":
      return <>{formatMtime(file.mtime)}</>;
    case "size":
      return <>{formatSize(file.size)}</>;
    case "type":
      return <>{t(`categoryPills.${file.category}`, { defaultValue: file.category })}</>;
    case "extension":
      return <>{file.ext ?? "—"}</>;
    case "created":
    case "last_opened":
    case "hash_blake3":
      return <>—</>;
  }
}
