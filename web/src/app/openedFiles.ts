// Intake of files opened through the system: the back end queues them and announces
// them; the frame takes the queue, opens the first accepted file in its module and says
// what it did with the others.
import type { Route } from "./routes";
import { openIntent } from "./routes";
import type { OpenedFilesReply } from "./api";
import { modules } from "./moduleContract";

/** Raised by a page (the home page's open tile) to show the frame's open dialog. */
export const OPEN_FILE_EVENT = "varelix:open-file";

/** The pages that read files, with the extensions each reads (as their modules declare them). */
export function fileModules(): { readonly route: Route; readonly extensions: readonly string[] }[] {
  return modules().flatMap(({ route, page }) => (page?.extensions?.length ? [{ route, extensions: page.extensions }] : []));
}

export function fileName(path: string): string {
  const parts = path.split(/[\\/]/);
  return parts[parts.length - 1] ?? path;
}

/** The module that opens a path, by the lower-cased extension of its last component. */
export function moduleForPath(path: string): Route | null {
  const name = fileName(path);
  const dot = name.lastIndexOf(".");
  if (dot <= 0) return null;
  const extension = name.slice(dot + 1).toLowerCase();
  return fileModules().find((module) => module.extensions.includes(extension))?.route ?? null;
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
export function openDialogFilters(current: Route, label: (key: Route | "all") => string): DialogFilter[] {
  const readers = fileModules();
  const own = readers.filter((module) => module.route === current);
  const others = readers.filter((module) => module.route !== current);
  const all: DialogFilter = { name: label("all"), extensions: readers.flatMap((module) => module.extensions) };
  const filterOf = (module: (typeof readers)[number]): DialogFilter => ({ name: label(module.route), extensions: module.extensions });
  return [...own.map(filterOf), all, ...others.map(filterOf)];
}
