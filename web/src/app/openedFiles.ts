// Intake of files opened through the system: the back end queues them and announces
// them; the frame takes the queue, opens the first accepted file in its module and says
// what it did with the others.
import type { Route } from "./routes";
import { openIntent } from "./routes";
import type { OpenedFilesReply } from "./api";

/** Raised by a page (the home page's open tile) to show the frame's open dialog. */
export const OPEN_FILE_EVENT = "varelix:open-file";

export type DocumentModule = Extract<Route, "scriva" | "tabrio" | "deckaro" | "pdf">;

/** Extensions each document module opens, its own first in the open dialog. */
export const MODULE_EXTENSIONS: Readonly<Record<DocumentModule, readonly string[]>> = {
  scriva: ["docx", "odt", "fodt"],
  tabrio: ["xlsx", "xls", "ods", "fods", "csv", "tsv"],
  deckaro: ["pptx", "odp"],
  pdf: ["pdf"],
};

const DOCUMENT_MODULES = Object.keys(MODULE_EXTENSIONS) as DocumentModule[];

export function fileName(path: string): string {
  const parts = path.split(/[\\/]/);
  return parts[parts.length - 1] ?? path;
}

/** The module that opens a path, by the lower-cased extension of its last component. */
export function moduleForPath(path: string): DocumentModule | null {
  const name = fileName(path);
  const dot = name.lastIndexOf(".");
  if (dot <= 0) return null;
  const extension = name.slice(dot + 1).toLowerCase();
  return DOCUMENT_MODULES.find((module) => MODULE_EXTENSIONS[module].includes(extension)) ?? null;
}

export interface IntakeEffects {
  take(): Promise<OpenedFilesReply>;
  navigateDeep(route: Route, target: string): void;
  refused(name: string): void;
  onlyFirst(name: string): void;
  unsupported(name: string): void;
  failed(error: unknown): void;
}

/** Opens one path in its module, or reports it as unsupported. */
export function openPath(path: string, effects: Pick<IntakeEffects, "navigateDeep" | "unsupported">): void {
  const module = moduleForPath(path);
  if (!module) {
    effects.unsupported(fileName(path));
    return;
  }
  effects.navigateDeep(module, openIntent(path));
}

/** Takes the queue once and acts on it. */
export async function takeOpenedFiles(effects: IntakeEffects): Promise<void> {
  let reply: OpenedFilesReply;
  try {
    reply = await effects.take();
  } catch (error) {
    effects.failed(error);
    return;
  }
  for (const path of reply.refused) effects.refused(fileName(path));
  const [first, ...rest] = reply.paths;
  if (first === undefined) return;
  openPath(first, effects);
  if (rest.length > 0) effects.onlyFirst(fileName(first));
}

export interface DialogFilter {
  readonly name: string;
  readonly extensions: readonly string[];
}

/** Filters of the open dialog: the current module's first, then all documents, then the others. */
export function openDialogFilters(current: Route, label: (key: DocumentModule | "all") => string): DialogFilter[] {
  const own = DOCUMENT_MODULES.filter((module) => module === current);
  const others = DOCUMENT_MODULES.filter((module) => module !== current);
  const all: DialogFilter = { name: label("all"), extensions: DOCUMENT_MODULES.flatMap((m) => MODULE_EXTENSIONS[m]) };
  const filterOf = (module: DocumentModule): DialogFilter => ({ name: label(module), extensions: MODULE_EXTENSIONS[module] });
  return [...own.map(filterOf), all, ...others.map(filterOf)];
}
