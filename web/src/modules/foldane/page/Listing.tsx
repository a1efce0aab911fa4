// The current folder's entries: sortable columns, folders first, only the visible rows built.
import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { File, Folder } from "lucide-react";
import type { FsEntry } from "../api";
import { formatMtime, formatSize } from "../rules/format";
import { nextSort, type ListingColumn } from "../rules/listing";
import { renameSelection } from "../rules/names";
import { recordRecent } from "../rules/storage";
import { useNameProblemText } from "../dialogs/nameProblemText";
import { renameItem } from "../itemActions";
import { activate, displayedItems, select, setSort, startRename, useFoldane } from "../store";
import { useShade } from "./shades";
import { VirtualRows } from "./VirtualRows";
import { ActionBadge } from "./ActionBadge";

const ROW_HEIGHT = 32;
const COLUMNS: readonly ListingColumn[] = ["name", "mtime", "size"];

export function Listing({ onItemMenu, fileColor }: { onItemMenu(item: FsEntry, x: number, y: number): void; fileColor(item: FsEntry): string | undefined }) {
  const { t } = useTranslation("foldane");
  const listing = useFoldane((s) => s.listing);
  const sort = useFoldane((s) => s.sort);
  if (!listing) return null;
  const items = displayedItems({ listing, sort });
  return (
    <div className="flex min-h-0 flex-1 flex-col" data-testid="explorer-listing">
      <div className="grid grid-cols-[1fr_10rem_6rem] border-b border-line px-3 py-1 text-xs font-semibold text-muted">
        {COLUMNS.map((column) => (
          <button key={column} type="button" data-testid={`sort-${column}`} className="text-left hover:text-ink" aria-sort={sort.column === column ? (sort.direction === "asc" ? "ascending" : "descending") : undefined} onClick={() => setSort(nextSort(sort, column))}>
            {t(`columns.${column}`)}
            <span aria-hidden>{sort.column === column ? (sort.direction === "asc" ? " ▲" : " ▼") : ""}</span>
          </button>
        ))}
      </div>
      {items.length === 0 ? (
        <p className="p-4 text-sm text-muted">{t("listing.empty")}</p>
      ) : (
        <VirtualRows items={items} rowHeight={ROW_HEIGHT} label={t("listing.label")} onBlankClick={() => select(null)} row={(item) => <Row item={item} onMenu={onItemMenu} fileColor={fileColor(item)} />} />
      )}
    </div>
  );
}

function Row({ item, onMenu, fileColor }: { item: FsEntry; onMenu(item: FsEntry, x: number, y: number): void; fileColor: string | undefined }) {
  const { t } = useTranslation("foldane");
  const selected = useFoldane((s) => s.selection === item.canonical_path);
  const renaming = useFoldane((s) => s.renaming === item.canonical_path);
  const color = useFoldane((s) => s.colors[item.canonical_path]);
  const count = useFoldane((s) => s.actionCounts[item.canonical_path] ?? 0);
  const shade = useShade();
  const tint = item.kind === "folder" ? shade(color) : fileColor;
  const title = item.kind === "folder" && color ? t("listing.coloredFolder", { name: item.name, color: t(`colors.${color.name}`, { defaultValue: color.name }) }) : item.name;
  return (
    <div
      data-testid="explorer-row"
      data-path={item.canonical_path}
      aria-selected={selected}
      className="grid h-full cursor-default grid-cols-[1fr_10rem_6rem] items-center px-3 text-sm hover:bg-page aria-selected:bg-accent/15"
      onClick={() => select(item.canonical_path)}
      onDoubleClick={() => {
        if (item.kind === "folder") recordRecent({ path: item.canonical_path, name: item.name, kind: "folder", visited_at: Date.now() });
        activate(item);
      }}
      onContextMenu={(event) => {
        event.preventDefault();
        select(item.canonical_path);
        onMenu(item, event.clientX, event.clientY);
      }}
    >
      <span className="flex min-w-0 items-center gap-2" title={title}>
        {item.kind === "folder" ? <Folder className="h-4 w-4 shrink-0" style={{ color: tint }} data-tint={tint ?? ""} /> : <File className="h-4 w-4 shrink-0" style={{ color: tint }} data-tint={tint ?? ""} />}
        {renaming ? <RenameField item={item} /> : <span className="truncate">{item.name}</span>}
        <ActionBadge count={count} />
      </span>
      <span className="text-muted">{formatMtime(item.mtime)}</span>
      <span className="text-muted">{formatSize(item.size)}</span>
    </div>
  );
}

function RenameField({ item }: { item: FsEntry }) {
  const { t } = useTranslation("foldane");
  const [text, setText] = useState(item.name);
  const [sending, setSending] = useState(false);
  const field = useRef<HTMLInputElement>(null);
  const problem = useNameProblemText()(text);
  const settled = useRef(false);

  // Once, when the editor opens: a listing refreshed by the watcher while the user types
  // hands in a new item object, and must not move the caret or the selection.
  useEffect(() => {
    const element = field.current;
    if (!element) return;
    element.focus();
    element.setSelectionRange(...renameSelection(item.name, item.kind));
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  function commit() {
    if (settled.current) return;
    if (text.trim() === item.name) return cancel();
    if (problem) return;
    settled.current = true;
    setSending(true);
    void renameItem(t, item, text);
  }
  function cancel() {
    settled.current = true;
    startRename(null);
  }

  return (
    <input
      ref={field}
      aria-label={t("rename.label")}
      value={text}
      maxLength={500}
      disabled={sending}
      title={problem ?? undefined}
      aria-invalid={problem ? true : undefined}
      className="min-w-0 flex-1 rounded border border-accent bg-panel px-1 outline-none aria-[invalid]:border-danger"
      onClick={(event) => event.stopPropagation()}
      onDoubleClick={(event) => event.stopPropagation()}
      onChange={(event) => setText(event.target.value)}
      onKeyDown={(event) => {
        event.stopPropagation();
        if (event.key === "Enter") commit();
        if (event.key === "Escape") cancel();
      }}
      onBlur={() => (problem === null && text.trim() !== item.name ? commit() : cancel())}
    />
  );
}
