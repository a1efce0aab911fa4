// The menus of one disk, folder or file, opened by a right-click at the pointer (or from the
// keyboard at the selected row). A menu stays inside the window, and its entries, those of the
// file's colour sub-menu included, are all reachable with the arrow keys.
import { useEffect, useLayoutEffect, useMemo, useRef, useState, type KeyboardEvent as ReactKeyboardEvent, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { Check, ChevronRight } from "lucide-react";
import * as api from "../api";
import type { CloudFolder, FsEntry } from "../api";
import { openingRule } from "../rules/opening";
import { setFolderColor, setFolderInherit } from "../itemActions";
import { navigate, openFile, rescan, useFoldane } from "../store";
import { focusFirstEntry, placeMenu, walkMenu, type MenuAnchor, type MenuPlace } from "../../../ui/menuPlacement";
import { useShade } from "./shades";

export type MenuTarget = { readonly kind: "disk"; readonly disk: CloudFolder } | { readonly kind: "item"; readonly item: FsEntry };

/** What a menu entry asks the page to open once the menu has closed. */
export type MenuRequest =
  | { readonly kind: "newFolder"; readonly parent: string }
  | { readonly kind: "rename"; readonly item: FsEntry }
  | { readonly kind: "trash"; readonly item: FsEntry }
  | { readonly kind: "deleteForGood"; readonly item: FsEntry }
  | { readonly kind: "fileColor"; readonly item: FsEntry; readonly colorName: string | null }
  | { readonly kind: "applyToSubfolders"; readonly item: FsEntry; readonly color: api.FolderColor }
  | { readonly kind: "linkAction"; readonly item: FsEntry }
  | { readonly kind: "linkNote"; readonly item: FsEntry }
  | { readonly kind: "pdfText"; readonly item: FsEntry };

/** Places the menu `box` holds beside `anchor` once it is drawn and its size known. */
function usePlacement(box: React.RefObject<HTMLDivElement | null>, anchor: MenuAnchor | null): MenuPlace | null {
  const [place, setPlace] = useState<MenuPlace | null>(null);
  useLayoutEffect(() => {
    const menu = box.current;
    if (!menu || !anchor) return setPlace(null);
    const measure = () => {
      const next = placeMenu(anchor, { width: menu.offsetWidth, height: menu.scrollHeight }, { width: window.innerWidth, height: window.innerHeight });
      setPlace((now) => (now && now.left === next.left && now.top === next.top && now.maxHeight === next.maxHeight ? now : next));
    };
    measure();
    // Entries that arrive later (a folder's own colour state) make the menu taller.
    const watcher = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(measure);
    for (const child of menu.children) watcher?.observe(child);
    watcher?.observe(menu);
    return () => watcher?.disconnect();
  }, [box, anchor]);
  return place;
}

const placedStyle = (place: MenuPlace | null): React.CSSProperties =>
  place ? { left: place.left, top: place.top, maxHeight: place.maxHeight ?? undefined, overflowY: place.maxHeight === null ? undefined : "auto" } : { left: 0, top: 0, visibility: "hidden" };

export function ItemMenu({ target, x, y, fileColor, onClose, onRequest }: { target: MenuTarget; x: number; y: number; fileColor: string | null; onClose(): void; onRequest(request: MenuRequest): void }) {
  const box = useRef<HTMLDivElement>(null);
  const anchor = useMemo<MenuAnchor>(() => ({ left: x, right: x, top: y, bottom: y }), [x, y]);
  const place = usePlacement(box, anchor);
  const placed = place !== null;
  useEffect(() => {
    if (placed) focusFirstEntry(box.current);
  }, [placed]);
  useEffect(() => {
    // A sub-menu answers its own Escape; anywhere else Escape closes the menu.
    const onKey = (event: KeyboardEvent) => event.key === "Escape" && !(event.target instanceof Element && event.target.closest("[data-submenu]")) && onClose();
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, [onClose]);
  const later = (request: MenuRequest) => {
    onClose();
    setTimeout(() => onRequest(request), 50);
  };
  const onKeyDown = (event: ReactKeyboardEvent<HTMLDivElement>) => {
    if (walkMenu(event.currentTarget, event.key, event.shiftKey)) event.preventDefault();
  };
  return (
    <div className="fixed inset-0 z-30" data-explorer-menu onMouseDown={(event) => event.target === event.currentTarget && onClose()} onContextMenu={(event) => event.preventDefault()}>
      <div ref={box} role="menu" className="fixed flex min-w-56 flex-col rounded-md border border-line bg-panel py-1 text-sm text-ink shadow-lg" style={placedStyle(place)} onKeyDown={onKeyDown}>
        {target.kind === "disk" ? <DiskEntries disk={target.disk} close={onClose} later={later} /> : target.item.kind === "folder" ? <FolderEntries item={target.item} close={onClose} later={later} /> : <FileEntries item={target.item} close={onClose} later={later} fileColor={fileColor} />}
      </div>
    </div>
  );
}

/**
 * An entry that opens a menu of its own beside it: on hover, a click, Enter, Space or Right;
 * Left or Escape closes it and gives the focus back to the entry.
 */
function SubMenu({ label, children }: { label: ReactNode; children: ReactNode }) {
  const trigger = useRef<HTMLButtonElement>(null);
  const box = useRef<HTMLDivElement>(null);
  const [open, setOpen] = useState<"pointer" | "keys" | null>(null);
  const [anchor, setAnchor] = useState<MenuAnchor | null>(null);
  const place = usePlacement(box, open ? anchor : null);
  const placed = place !== null;
  useEffect(() => {
    if (placed && open === "keys") focusFirstEntry(box.current);
  }, [placed, open]);
  // The pointer on another entry of the menu closes it, as it would any sub-menu.
  useEffect(() => {
    const menu = trigger.current?.closest('[role="menu"]');
    if (!open || !menu) return;
    const onOver = (event: Event) => {
      const over = event.target as Node;
      if (!trigger.current?.contains(over) && !box.current?.contains(over)) setOpen(null);
    };
    menu.addEventListener("mouseover", onOver);
    return () => menu.removeEventListener("mouseover", onOver);
  }, [open]);
  const show = (how: "pointer" | "keys") => {
    const r = trigger.current!.getBoundingClientRect();
    setAnchor({ left: r.left, right: r.right, top: r.top, bottom: r.bottom });
    setOpen(how);
  };
  const hide = () => {
    setOpen(null);
    trigger.current?.focus();
  };
  return (
    <>
      <button
        ref={trigger}
        type="button"
        role="menuitem"
        aria-haspopup="menu"
        aria-expanded={open !== null}
        className="flex items-center justify-between gap-4 px-3 py-1.5 text-left outline-none hover:bg-page focus:bg-page"
        onMouseEnter={() => open || show("pointer")}
        onClick={() => (open ? setOpen(null) : show("keys"))}
        onKeyDown={(event) => {
          if (event.key !== "ArrowRight") return;
          event.preventDefault();
          show("keys");
        }}
      >
        <span className="flex items-center gap-2">{label}</span>
        <ChevronRight aria-hidden className="h-3 w-3" />
      </button>
      {open && (
        <div
          ref={box}
          role="menu"
          data-submenu
          className="fixed z-10 flex min-w-44 flex-col rounded-md border border-line bg-panel py-1 text-sm text-ink shadow-lg"
          style={placedStyle(place)}
          onKeyDown={(event) => {
            event.stopPropagation();
            if (event.key === "ArrowLeft" || event.key === "Escape") {
              event.preventDefault();
              hide();
            } else if (walkMenu(event.currentTarget, event.key, event.shiftKey)) event.preventDefault();
          }}
        >
          {children}
        </div>
      )}
    </>
  );
}

type EntryProps = { close(): void; later(request: MenuRequest): void };

function Entry({ children, hint, onSelect, danger = false, checked }: { children: ReactNode; hint?: string; onSelect(): void; danger?: boolean; checked?: boolean }) {
  return (
    <button
      type="button"
      role={checked === undefined ? "menuitem" : "menuitemcheckbox"}
      aria-checked={checked}
      className={`flex items-center justify-between gap-4 px-3 py-1.5 text-left outline-none hover:bg-page focus:bg-page ${danger ? "text-danger" : ""}`}
      onClick={onSelect}
    >
      <span className="flex items-center gap-2">
        {checked !== undefined && <Check aria-hidden className={`h-3 w-3 ${checked ? "" : "invisible"}`} />}
        {children}
      </span>
      {hint && <span className="text-xs text-muted">{hint}</span>}
    </button>
  );
}

function DiskEntries({ disk, close, later }: { disk: CloudFolder } & EntryProps) {
  const { t } = useTranslation("foldane");
  return (
    <>
      <Entry
        hint="F5"
        onSelect={() => {
          close();
          if (useFoldane.getState().current === disk.root_path) rescan();
          else navigate(disk.root_path);
          toast.success(t("diskMenu.refreshed", { label: disk.label }));
        }}
      >
        {t("diskMenu.refresh")}
      </Entry>
      <Entry onSelect={() => later({ kind: "newFolder", parent: disk.root_path })}>{t("diskMenu.newFolder")}</Entry>
      <Entry
        onSelect={() => {
          close();
          api.openInSystemExplorer(disk.root_path).catch((error: unknown) => toast.error(t("open.failed", { error: api.foldaneErrorText(error) })));
        }}
      >
        {t("diskMenu.openInSystem")}
      </Entry>
    </>
  );
}

function ColorEntries({ current, onChoose }: { current: string | null; onChoose(name: string | null): void }) {
  const { t } = useTranslation("foldane");
  const palette = useFoldane((s) => s.palette);
  const shade = useShade();
  return (
    <>
      <Entry checked={current === null} onSelect={() => onChoose(null)}>
        {t("colors.none")}
      </Entry>
      {palette.map((color) => (
        <Entry key={color.id} checked={current === color.name} onSelect={() => onChoose(color.name)}>
          <span aria-hidden className="h-3 w-3 rounded-full" style={{ background: shade(color) }} />
          {t(`colors.${color.name}`, { defaultValue: color.name })}
        </Entry>
      ))}
    </>
  );
}

function CommonEntries({ item, later }: { item: FsEntry } & EntryProps) {
  const { t } = useTranslation("foldane");
  return (
    <>
      <Entry hint="F2" onSelect={() => later({ kind: "rename", item })}>
        {t("menu.rename")}
      </Entry>
      <Entry hint={t("menu.deleteHint")} onSelect={() => later({ kind: "trash", item })}>
        {t("menu.delete")}
      </Entry>
      <Entry danger hint={t("menu.deleteForGoodHint")} onSelect={() => later({ kind: "deleteForGood", item })}>
        {t("menu.deleteForGood")}
      </Entry>
    </>
  );
}

function LinkEntries({ item, later }: { item: FsEntry } & EntryProps) {
  const { t } = useTranslation("foldane");
  return (
    <>
      <hr className="my-1 border-line" />
      <Entry onSelect={() => later({ kind: "linkAction", item })}>{t("menu.linkAction")}</Entry>
      <Entry onSelect={() => later({ kind: "linkNote", item })}>{t("menu.linkNote")}</Entry>
    </>
  );
}

function FolderEntries({ item, close, later }: { item: FsEntry } & EntryProps) {
  const { t } = useTranslation("foldane");
  // The folder's own state, so that the ticks tell the truth and inheritance can be turned off.
  const [own, setOwn] = useState<api.FolderColorState | null>(null);
  useEffect(() => {
    let fresh = true;
    api.folderColorState(item.canonical_path).then(
      (state) => fresh && setOwn(state),
      () => undefined,
    );
    return () => {
      fresh = false;
    };
  }, [item.canonical_path]);
  const resolved = useFoldane((s) => s.colors[item.canonical_path] ?? null);
  const shade = useShade();
  return (
    <>
      <p className="px-3 py-1 text-xs font-semibold uppercase text-muted">{t("folderMenu.colorHeading")}</p>
      <ColorEntries
        current={own?.color_name ?? null}
        onChoose={(name) => {
          close();
          void setFolderColor(t, item.canonical_path, name);
        }}
      />
      <Entry
        checked={own?.inherit ?? false}
        onSelect={() => {
          close();
          void setFolderInherit(t, item.canonical_path, !(own?.inherit ?? false));
        }}
      >
        {t("folderMenu.inherit")}
      </Entry>
      {resolved && (
        <Entry onSelect={() => later({ kind: "applyToSubfolders", item, color: resolved })}>
          <span aria-hidden className="h-3 w-3 rounded-full" style={{ background: shade(resolved) }} />
          {t("folderMenu.applyToSubfolders")}
        </Entry>
      )}
      <hr className="my-1 border-line" />
      <Entry hint={t("menu.newFolderHint")} onSelect={() => later({ kind: "newFolder", parent: item.canonical_path })}>
        {t("folderMenu.newFolder")}
      </Entry>
      <CommonEntries item={item} close={close} later={later} />
      <LinkEntries item={item} close={close} later={later} />
    </>
  );
}

function FileEntries({ item, close, later, fileColor }: { item: FsEntry; fileColor: string | null } & EntryProps) {
  const { t } = useTranslation("foldane");
  const rule = openingRule(item.canonical_path);
  const palette = useFoldane((s) => s.palette);
  return (
    <>
      {rule.kind !== "none" && (
        <Entry
          onSelect={() => {
            close();
            void openFile(item.canonical_path);
          }}
        >
          {t(rule.kind === "inside" ? "fileMenu.open" : "fileMenu.openWithSystem")}
        </Entry>
      )}
      <CommonEntries item={item} close={close} later={later} />
      {palette.length > 0 && (
        <SubMenu label={t("fileMenu.color")}>
          <ColorEntries current={fileColor} onChoose={(colorName) => later({ kind: "fileColor", item, colorName })} />
        </SubMenu>
      )}
      <LinkEntries item={item} close={close} later={later} />
      {item.name.toLowerCase().endsWith(".pdf") && <Entry onSelect={() => later({ kind: "pdfText", item })}>{t("fileMenu.pdfText")}</Entry>}
    </>
  );
}
