// The file explorer: disks on the left, the current folder (or the search, or the flat view
// of a whole disk) on the right, a menu on each item, and the folder watched while shown.
import { useCallback, useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { targetWaiting, useTargets } from "../../app/targets";
import { listen } from "../../ipc/events";
import { Button } from "../../ui/controls";
import type { FolderColor, FsEntry } from "./api";
import { ApplyColorDialog } from "./dialogs/ApplyColorDialog";
import { DeleteDialog } from "./dialogs/DeleteDialog";
import { FirstLaunchDialog } from "./dialogs/FirstLaunchDialog";
import { PreferencesDialog } from "./dialogs/PreferencesDialog";
import { NewFolderDialog } from "./dialogs/NewFolderDialog";
import { PdfTextDialog } from "./dialogs/PdfTextDialog";
import { LinkToActionDialog } from "../plan-action";
import { LinkToNotellaDialog } from "../notella";
import { useActivity } from "../../app/activity";
import { ArtefactExtras } from "../../app/ArtefactExtras";
import { FlatViewPanel } from "./flat/FlatViewPanel";
import { linkableId, trashItem } from "./itemActions";
import { Breadcrumb } from "./page/Breadcrumb";
import { Header } from "./page/Header";
import { ItemMenu, type MenuRequest, type MenuTarget } from "./page/ItemMenu";
import { Listing } from "./page/Listing";
import { RecentsPanel } from "./page/RecentsPanel";
import { SearchResults } from "./page/SearchResults";
import { Sidebar } from "./page/Sidebar";
import { useShade } from "./page/shades";
import { useExplorerKeys } from "./page/useExplorerKeys";
import { useFoldanePaletteCommands } from "./page/usePaletteCommands";
import { readFileColors, withFileColor } from "./rules/storage";
import { followDeepLink, openPage, openStartFolder, rescan, runSearch, startRename, useFoldane } from "./store";

const SEARCH_DELAY_MS = 250;
const CHANGE_DELAY_MS = 300;
const CHANGE_SHOWN_MS = 800;

type OpenDialog =
  | { readonly kind: "newFolder"; readonly parent: string }
  | { readonly kind: "deleteForGood"; readonly item: FsEntry }
  | { readonly kind: "applyToSubfolders"; readonly item: FsEntry; readonly color: FolderColor }
  | { readonly kind: "pdfText"; readonly item: FsEntry }
  | { readonly kind: "linkAction" | "linkNote"; readonly item: FsEntry; readonly id: string }
  | null;

const sourceKind = (item: FsEntry) => (item.kind === "folder" ? "foldane_folder" : "foldane_file");

export default function FoldanePage() {
  const { t } = useTranslation("foldane");
  const state = useFoldane();
  const [menu, setMenu] = useState<{ target: MenuTarget; x: number; y: number } | null>(null);
  const [dialog, setDialog] = useState<OpenDialog>(null);
  const [fileColors, setFileColors] = useState(readFileColors);
  const [spinning, setSpinning] = useState(false);
  const [recentsOpen, setRecentsOpen] = useState(false);
  const [preferencesOpen, setPreferencesOpen] = useState(false);
  const searchBox = useRef<HTMLInputElement>(null);
  const shade = useShade();
  // The item the user is on (the selected one, else the folder shown), as the page reports it.
  const onItem = useActivity((s) => (s.current?.module === "foldane" ? s.current : null));

  useEffect(() => {
    const close = openPage(t);
    if (!targetWaiting("foldane")) void openStartFolder();
    return close;
    // One visit of the page; the texts are read when it opens.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);
  useTargets("foldane", (target) => void followDeepLink(target));

  // The watcher's changes of the current folder, merged over a short quiet time.
  useEffect(() => {
    let merge: ReturnType<typeof setTimeout> | undefined;
    let shown: ReturnType<typeof setTimeout> | undefined;
    const release = listen<{ path: string }>("foldane:fs:changed", (payload) => {
      const current = useFoldane.getState().current;
      if (current !== null && payload.path !== current) return;
      clearTimeout(merge);
      merge = setTimeout(() => {
        rescan();
        setSpinning(true);
        clearTimeout(shown);
        shown = setTimeout(() => setSpinning(false), CHANGE_SHOWN_MS);
      }, CHANGE_DELAY_MS);
    });
    return () => {
      release();
      clearTimeout(merge);
      clearTimeout(shown);
    };
  }, []);

  useEffect(() => {
    if (!state.searchOpen || state.query.trim() === "") return;
    const timer = setTimeout(() => void runSearch(), SEARCH_DELAY_MS);
    return () => clearTimeout(timer);
  }, [state.query, state.searchOpen]);

  const request = useCallback(
    (asked: MenuRequest) => {
      switch (asked.kind) {
        case "newFolder":
          setDialog({ kind: "newFolder", parent: asked.parent });
          return;
        case "deleteForGood":
          setDialog({ kind: "deleteForGood", item: asked.item });
          return;
        case "rename":
          startRename(asked.item.canonical_path);
          return;
        case "trash":
          void trashItem(t, asked.item).then((outcome) => outcome === "fallback" && setDialog({ kind: "deleteForGood", item: asked.item }));
          return;
        case "applyToSubfolders":
          setDialog(asked);
          return;
        case "fileColor":
          setFileColors((colors) => withFileColor(colors, asked.item.canonical_path, asked.colorName));
          return;
        case "pdfText":
          setDialog(asked);
          return;
        case "linkAction":
        case "linkNote":
          void linkableId(t, asked.item).then((id) => id !== null && setDialog({ kind: asked.kind, item: asked.item, id }));
      }
    },
    [t],
  );
  const focusSearch = useCallback(() => searchBox.current?.focus(), []);
  // The keyboard's menu key opens the selected row's menu under the row.
  const openMenuAtRow = useCallback((item: FsEntry) => {
    const row = document.querySelector(`[data-testid="explorer-row"][data-path="${CSS.escape(item.canonical_path)}"]`);
    const box = row?.getBoundingClientRect();
    setMenu({ target: { kind: "item", item }, x: box ? box.left + 24 : 0, y: box ? box.bottom : 0 });
  }, []);
  useExplorerKeys(request, focusSearch, openMenuAtRow);
  useFoldanePaletteCommands(request, focusSearch);

  const fileColor = (item: FsEntry) => shade(state.palette.find((color) => color.name === fileColors[item.canonical_path]));

  return (
    <div className="flex h-full flex-col" data-testid="module-foldane">
      <Header ref={searchBox} spinning={spinning} recentsOpen={recentsOpen} onRecents={() => setRecentsOpen(!recentsOpen)} onPreferences={() => setPreferencesOpen(true)} />
      <div className="flex min-h-0 flex-1">
        <Sidebar onDiskMenu={(disk, x, y) => setMenu({ target: { kind: "disk", disk }, x, y })} />
        <main className="flex min-w-0 flex-1 flex-col">
          {state.view === "flat" ? (
            <FlatViewPanel />
          ) : state.current === null ? (
            <p className="m-8 text-muted" role={state.disksError ? "alert" : undefined}>
              {state.disksError ?? t("start")}
            </p>
          ) : (
            <>
              <div className="flex items-center gap-3 border-b border-line px-4 py-2">
                <Breadcrumb />
                {onItem && <ArtefactExtras kind={onItem.sourceType} id={onItem.sourceId} label={onItem.label} />}
                <Button variant="secondary" title={t("newFolder.tooltip")} aria-label={t("newFolder.buttonLabel")} onClick={() => state.current && setDialog({ kind: "newFolder", parent: state.current })}>
                  {t("newFolder.button")}
                </Button>
              </div>
              {state.searchOpen ? (
                <SearchResults />
              ) : state.listingError ? (
                <p role="alert" className="m-4 text-danger">
                  {state.listingError}
                </p>
              ) : state.listing === null ? (
                <p className="m-4 text-muted">{t("listing.loading")}</p>
              ) : (
                <Listing onItemMenu={(item, x, y) => setMenu({ target: { kind: "item", item }, x, y })} fileColor={fileColor} />
              )}
            </>
          )}
        </main>
        {recentsOpen && <RecentsPanel onClose={() => setRecentsOpen(false)} />}
      </div>
      {menu && (
        <ItemMenu
          {...menu}
          fileColor={menu.target.kind === "item" ? (fileColors[menu.target.item.canonical_path] ?? null) : null}
          onClose={() => setMenu(null)}
          onRequest={request}
        />
      )}
      {dialog?.kind === "newFolder" && <NewFolderDialog parent={dialog.parent} onClose={() => setDialog(null)} />}
      {dialog?.kind === "deleteForGood" && <DeleteDialog item={dialog.item} onClose={() => setDialog(null)} />}
      {dialog?.kind === "applyToSubfolders" && <ApplyColorDialog item={dialog.item} color={dialog.color} onClose={() => setDialog(null)} />}
      {dialog?.kind === "pdfText" && <PdfTextDialog item={dialog.item} onClose={() => setDialog(null)} />}
      {dialog?.kind === "linkAction" && (
        <LinkToActionDialog
          open
          onOpenChange={(open) => open || setDialog(null)}
          source={{ sourceType: sourceKind(dialog.item), sourceId: dialog.id, sourceLabel: dialog.item.name, sourceDeepLink: dialog.item.canonical_path }}
          onLinked={rescan}
        />
      )}
      {dialog?.kind === "linkNote" && <LinkToNotellaDialog open onOpenChange={(open) => open || setDialog(null)} artefactKind={sourceKind(dialog.item)} artefactRef={dialog.id} artefactLabel={dialog.item.name} />}
      {state.firstLaunch === "needed" && <FirstLaunchDialog />}
      {preferencesOpen && <PreferencesDialog onClose={() => setPreferencesOpen(false)} />}
    </div>
  );
}
