// The explorer page's state: disks, the current folder and its listing, the selection, the
// search, the first-launch question, colours and action badges. Every answer that arrives
// after its folder, query or page has changed is dropped, so an older reply never
// overwrites a newer one.
import { create } from "zustand";
import type { TFunction } from "i18next";
import { toast } from "sonner";
import { useActivity } from "../../app/activity";
import { useRoutes, openIntent } from "../../app/routes";
import * as api from "./api";
import type { CloudFolder, FolderColor, FsEntry, ScanResult, SearchHit } from "./api";
import { breadcrumbOf, lastComponent, parentOf } from "./rules/paths";
import { sortListing, type ListingSort } from "./rules/listing";
import { openingRule } from "./rules/opening";
import { readLastFolder, writeLastFolder } from "./rules/storage";
import { userFolder } from "../../ipc/paths";

export type ViewMode = "tree" | "flat";
export type FirstLaunch = "loading" | "needed" | "completed" | "skipped";

interface FoldaneState {
  disks: CloudFolder[] | null;
  disksError: string | null;
  current: string | null;
  listing: ScanResult | null;
  listingLoading: boolean;
  listingError: string | null;
  sort: ListingSort;
  view: ViewMode;
  selection: string | null;
  renaming: string | null;
  pending: string | null;
  searchOpen: boolean;
  query: string;
  results: SearchHit[];
  searching: boolean;
  firstLaunch: FirstLaunch;
  /** Whether opening a folder indexes it, as the back end keeps it; null until read. */
  autoIndexing: boolean | null;
  palette: FolderColor[];
  /** Resolved colour of each folder path shown (listing and breadcrumb). */
  colors: Record<string, FolderColor | null>;
  actionCounts: Record<string, number>;
  flatReload: number;
}

const initial: FoldaneState = {
  disks: null,
  disksError: null,
  current: null,
  listing: null,
  listingLoading: false,
  listingError: null,
  sort: { column: "name", direction: "asc" },
  view: "tree",
  selection: null,
  renaming: null,
  pending: null,
  searchOpen: false,
  query: "",
  results: [],
  searching: false,
  firstLaunch: "loading",
  autoIndexing: null,
  palette: [],
  colors: {},
  actionCounts: {},
  flatReload: 0,
};

export const useFoldane = create<FoldaneState>(() => initial);
const set = useFoldane.setState;
const get = useFoldane.getState;

let say: TFunction = ((key: string) => key) as unknown as TFunction;
/** Every request carries the generation it was made in; a page change raises it. */
let generation = 0;
let listingTicket = 0;
let searchTicket = 0;

const DISK_LIST_PATIENCE_MS = 4000;

/** Starts a visit of the page with its texts; answers the function that ends it. */
export function openPage(t: TFunction): () => void {
  say = t;
  generation++;
  set(initial);
  const visit = generation;
  void loadDisks(visit);
  void askFirstLaunch(visit);
  void api.listFolderColors().then(
    (palette) => visit === generation && set({ palette }),
    () => undefined,
  );
  const stopReporting = useFoldane.subscribe((now, before) => {
    if (now.selection !== before.selection || now.listing !== before.listing || now.current !== before.current) void reportActivity(visit);
  });
  return () => {
    stopReporting();
    useActivity.getState().clear("foldane");
    generation++;
    watched = null;
    api.stopWatch().catch(() => undefined);
  };
}

async function loadDisks(visit: number) {
  const once = () => api.listDisks();
  const patience = new Promise<never>((_, reject) => setTimeout(() => reject(new Error("timeout")), DISK_LIST_PATIENCE_MS));
  try {
    const disks = await Promise.race([once(), patience]);
    if (visit === generation) set({ disks });
  } catch {
    try {
      const disks = await once();
      if (visit === generation) set({ disks });
    } catch (error) {
      if (visit === generation) set({ disks: [], disksError: api.foldaneErrorText(error) });
    }
  }
}

async function askFirstLaunch(visit: number) {
  try {
    const needed = await api.isFirstLaunch();
    if (visit !== generation) return;
    if (needed) return set({ firstLaunch: "needed" });
    const autoIndexing = await api.getAutoIndexing().catch(() => null);
    if (visit === generation) set({ firstLaunch: "completed", autoIndexing });
  } catch (error) {
    if (visit !== generation) return;
    if (api.foldaneKind(error) !== "SessionRequired") toast.error(say("firstLaunch.unavailable", { message: api.foldaneErrorText(error) }));
    set({ firstLaunch: "skipped" });
  }
}

/** Saves the first-launch choice; true once saved. */
export async function completeFirstLaunch(autoIndexing: boolean): Promise<boolean> {
  try {
    await api.completeFirstLaunch(autoIndexing);
    toast.success(say(autoIndexing ? "firstLaunch.enabled" : "firstLaunch.disabled"));
    set({ firstLaunch: "completed", autoIndexing });
    return true;
  } catch (error) {
    toast.error(say("firstLaunch.saveFailed", { message: api.foldaneErrorText(error) }));
    return false;
  }
}

/**
 * Resolves once the first-launch question no longer stands: nothing of a folder is listed
 * (and so indexed) before the user has said whether opening folders may index them.
 */
function firstLaunchSettled(): Promise<void> {
  const settled = (state: FoldaneState) => state.firstLaunch === "completed" || state.firstLaunch === "skipped";
  if (settled(get())) return Promise.resolve();
  return new Promise((resolve) => {
    const stop = useFoldane.subscribe((state) => {
      if (!settled(state)) return;
      stop();
      resolve();
    });
  });
}

/**
 * Where a visit without a target starts: the folder shown when the page was last left, or
 * the home folder when there is none or it can no longer be listed.
 */
export async function openStartFolder(): Promise<void> {
  const visit = generation;
  const home = await userFolder("home").catch(() => null);
  await firstLaunchSettled();
  if (visit !== generation || get().current !== null) return;
  const last = readLastFolder();
  if (last !== null && last !== home) {
    navigate(last);
    const listed = await new Promise<boolean>((resolve) => {
      const stop = useFoldane.subscribe((state) => {
        if (state.listing || state.listingError || state.current !== last) {
          stop();
          resolve(state.listing !== null);
        }
      });
    });
    if (listed || visit !== generation || get().current !== last) return;
  }
  if (home !== null) navigate(home);
}

/** Opens a folder; the folder already shown stays as it is. */
export function navigate(path: string, pendingSelection: string | null = null) {
  const { current, listing } = get();
  if (path === current || path === listing?.canonical_path) {
    if (pendingSelection) selectIfListed(pendingSelection);
    return;
  }
  set({ current: path, selection: null, renaming: null, pending: pendingSelection, listing: null, listingError: null });
  void loadListing(path);
}

/** Scans the current folder again. */
export function rescan() {
  const { current } = get();
  if (current) void loadListing(current);
}

async function loadListing(path: string) {
  const ticket = ++listingTicket;
  const visit = generation;
  const fresh = () => ticket === listingTicket && visit === generation;
  set({ listingLoading: true });
  try {
    const listing = await api.scanFolder(path);
    if (!fresh()) return;
    // The folder is known by its canonical path from here on: a link or a trailing "/"
    // leads to the same folder, the same watch and the same registered row.
    set({ listing, current: listing.canonical_path, listingLoading: false, listingError: null });
    writeLastFolder(listing.canonical_path);
    if (watched !== listing.canonical_path) watch(listing.canonical_path);
    const pending = get().pending;
    if (pending && parentOf(pending) === listing.canonical_path) {
      set({ pending: null, selection: listing.items.some((item) => item.canonical_path === pending) ? pending : null });
    }
    void loadDecorations(listing, fresh);
  } catch (error) {
    if (fresh()) set({ listing: null, listingLoading: false, listingError: api.foldaneErrorText(error) });
  }
}

let watched: string | null = null;
function watch(path: string) {
  watched = path;
  api.watchFolder(path).catch(() => undefined);
}

function selectIfListed(path: string) {
  const listing = get().listing;
  set({ selection: listing?.items.some((item) => item.canonical_path === path) ? path : null, pending: null });
}

/** Colours of the listing's folders and of the breadcrumb, and the action badges. */
async function loadDecorations(listing: ScanResult, fresh: () => boolean) {
  void resolveColors(listing, fresh);
  const files = listing.items.filter((item) => item.kind === "file").map((item) => item.canonical_path);
  const folders = listing.items.filter((item) => item.kind === "folder").map((item) => item.canonical_path);
  if (files.length + folders.length === 0) {
    set({ actionCounts: {} });
    return;
  }
  const [fileCounts, folderCounts] = await Promise.all([
    files.length ? api.countActionsByPaths("foldane_file", files).catch(() => ({})) : {},
    folders.length ? api.countActionsByPaths("foldane_folder", folders).catch(() => ({})) : {},
  ]);
  if (fresh()) set({ actionCounts: { ...fileCounts, ...folderCounts } });
}

async function resolveColors(listing: ScanResult, fresh: () => boolean = () => get().listing === listing) {
  const paths = [...breadcrumbOf(listing.canonical_path).map((s) => s.path), ...listing.items.filter((i) => i.kind === "folder").map((i) => i.canonical_path)];
  try {
    const resolved = await api.resolveFolderColors(paths);
    if (fresh()) set({ colors: Object.fromEntries(paths.map((path, i) => [path, resolved[i] ?? null])) });
  } catch {
    // No dots: the listing is still usable without its colours.
  }
}

/** Resolves the colours again after a colour changed. */
export function refreshColors() {
  const listing = get().listing;
  if (listing) void resolveColors(listing);
}

export function setSort(sort: ListingSort) {
  set({ sort });
}

export function setView(view: ViewMode) {
  set({ view });
}

export function select(path: string | null) {
  set({ selection: path });
}

export function startRename(path: string | null) {
  set({ renaming: path });
}

/** The listing in the order shown. */
export function displayedItems(state: Pick<FoldaneState, "listing" | "sort">): FsEntry[] {
  return state.listing ? sortListing(state.listing.items, state.sort) : [];
}

export function selectedItem(): FsEntry | null {
  const { listing, selection } = get();
  return listing?.items.find((item) => item.canonical_path === selection) ?? null;
}

/** Moves the selection one item down or up in the displayed order. */
export function moveSelection(step: 1 | -1) {
  const items = displayedItems(get());
  if (items.length === 0) return;
  const index = items.findIndex((item) => item.canonical_path === get().selection);
  const next = index < 0 ? 0 : Math.min(items.length - 1, Math.max(0, index + step));
  set({ selection: items[next]!.canonical_path });
}

let refreshing = false;
const REFRESH_PAUSE_MS = 600;

/** The header's refresh: a rescan in the tree view, a reload in the flat one; one at a time. */
export function refresh() {
  if (refreshing) return;
  refreshing = true;
  setTimeout(() => (refreshing = false), REFRESH_PAUSE_MS);
  if (get().view === "flat") set((s) => ({ flatReload: s.flatReload + 1 }));
  else rescan();
  toast.success(say("refresh.done"));
}

export function openSearch() {
  set({ searchOpen: true });
}

export function closeSearch() {
  searchTicket++;
  set({ searchOpen: false, query: "", results: [], searching: false });
}

export function setQuery(query: string) {
  searchTicket++;
  set(query.trim() === "" ? { query, results: [], searching: false } : { query });
}

/** Runs the search for the query as it stands; an answer to an older query is dropped. */
export async function runSearch() {
  const { query, searchOpen } = get();
  const trimmed = query.trim();
  if (!searchOpen || trimmed === "") return;
  const ticket = ++searchTicket;
  set({ searching: true });
  try {
    const results = await api.search(trimmed, { kind: "all_disks" }, null);
    if (ticket === searchTicket) set({ results, searching: false });
  } catch (error) {
    if (ticket !== searchTicket) return;
    set({ results: [], searching: false });
    toast.error(say("search.failed", { error: api.foldaneErrorText(error) }));
  }
}

/** Opens a search hit: a folder, or a file's folder with the file selected. */
export function openHit(hit: SearchHit) {
  closeSearch();
  if (hit.item_type === "folder") navigate(hit.canonical_path);
  else navigate(hit.parent_path, hit.canonical_path);
}

/** Opens a file inside the program, hands it to the system, or says it can't. */
export async function openFile(path: string) {
  const rule = openingRule(path);
  switch (rule.kind) {
    case "inside":
      try {
        await api.grantFileAccess(path);
        useRoutes.getState().navigateDeep(rule.route, openIntent(path));
      } catch (error) {
        toast.error(api.foldaneErrorText(error));
      }
      return;
    case "system":
      try {
        await api.openInSystemExplorer(path);
      } catch (error) {
        toast.error(say("open.failed", { error: api.foldaneErrorText(error) }));
      }
      return;
    case "none":
      toast.info(say("open.unsupported", { name: lastComponent(path) }));
  }
}

/** Double-click or Enter on an item: into a folder, or open a file. */
export function activate(item: FsEntry) {
  if (item.kind === "folder") navigate(item.canonical_path);
  else void openFile(item.canonical_path);
}

/** Consumes a deep link: the target's folder, the target selected once listed. */
export async function followDeepLink(target: string) {
  const parent = parentOf(target);
  if (parent === null) return;
  const visit = generation;
  await firstLaunchSettled();
  if (visit === generation) navigate(parent, target);
}

let activityTicket = 0;

/**
 * Tells the shell what the user is on: the selected item of the listing, else the current
 * folder, always by its canonical path (the listing's), so one folder keeps one index row.
 */
async function reportActivity(visit: number) {
  const ticket = ++activityTicket;
  const { listing, current } = get();
  const selected = selectedItem();
  const folder = listing?.canonical_path ?? null;
  const item = selected ? { path: selected.canonical_path, name: selected.name, kind: selected.kind } : folder && folder === current ? { path: folder, name: lastComponent(folder), kind: "folder" as const } : null;
  if (!item) return useActivity.getState().clear("foldane");
  try {
    // With indexing refused, being shown a folder must not register it.
    const folderId = get().autoIndexing === false ? api.resolveFolderId : api.resolveOrIndexFolder;
    const id = item.kind === "folder" ? await folderId(item.path) : await api.resolveFileId(item.path);
    if (ticket !== activityTicket || visit !== generation) return;
    if (id === null) useActivity.getState().clear("foldane");
    else useActivity.getState().report({ module: "foldane", sourceType: item.kind === "folder" ? "foldane_folder" : "foldane_file", sourceId: id, label: item.name, deepLink: item.path });
  } catch {
    if (ticket === activityTicket && visit === generation) useActivity.getState().clear("foldane");
  }
}
