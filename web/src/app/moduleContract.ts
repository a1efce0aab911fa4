// What a module tells the shell about itself. The shell (frame, navigation, palette, global
// search, home, personal export, diagnostics, opened files, reminders, source chips) knows
// the modules only through these declarations, handed to it once at start-up: nothing under
// app/ imports a module. Each module writes its own in `modules/<name>/module.ts`.
import type { ComponentType } from "react";
import type { Command } from "./palette/registry";
import type { Route } from "./routes";

export type PageComponent = ComponentType<{ route: Route }>;
export type Icon = ComponentType<{ className?: string }>;

/**
 * A target the program hands to a module page, which opens what it names:
 *  - an item id ("0190…"): that document, workbook, note, event…;
 *  - "intent:new": a new blank item, opened;
 *  - "intent:template:<id>": a new item from that template, opened ("intent:templates" shows
 *    the gallery);
 *  - "intent:open:<path>": a file of the disk, read into the module.
 */
export type Target = string;

/** The kinds of target a page opens besides item ids, which every page with items opens. */
export type Intent = "new" | "template" | "templates" | "open";

/** One hit of the global search, opening `target` on its module's page. */
export interface SearchHit {
  readonly module: Route;
  readonly target: Target;
  readonly title: string;
  /** The line under the title: an excerpt, a path, a date and place. */
  readonly detail: string;
}

/** One line of the home page's "recently edited". */
export interface RecentEntry {
  readonly module: Route;
  readonly target: Target;
  readonly title: string;
  /** Milliseconds since the epoch. */
  readonly updatedAt: number;
}

/** A module's page: its loader and the targets it opens. */
export interface ModulePage {
  readonly load: () => Promise<{ default: PageComponent }>;
  /** The intents the page understands, besides item ids (which every page opens). */
  readonly intents: readonly Intent[];
  /** The file extensions the page reads ("intent:open:"), lower case, without the dot. */
  readonly extensions?: readonly string[];
  /**
   * The source type the page reports (through `useActivity`) for the artefact it has open, so
   * that quick capture and "link to" anchor to it; null for a page without artefacts.
   */
  readonly artefact?: string;
  /**
   * Work the page holds that no pending save can write (an edited PDF lives only in memory):
   * a short name of it, or null when there is none. Leaving for the profile asks first.
   */
  readonly unsaved?: () => string | null;
  /**
   * The page answers QUICK_CREATE_EVENT by opening its own create dialog: the frame shows the
   * floating create button on its route.
   */
  readonly quickCreate?: boolean;
  /** The palette's create entry ("Nouveau classeur"), for a page that opens "intent:new". */
  readonly create?: { readonly label: Label; readonly keywords: readonly string[] };
}

/** Sent by the frame's floating create button to the page shown. */
export const QUICK_CREATE_EVENT = "varelix:quick-create";

export interface Label {
  readonly fr: string;
  readonly en: string;
}

/** An artefact a note can be bridged to: the kind and reference the bridge stores, its label. */
export interface BridgeArtefact {
  readonly kind: string;
  readonly ref: string;
  readonly label: string;
}

export interface ModuleDeclaration {
  readonly route: Route;
  /**
   * The navigation entry; a module without a page is not offered in the navigation. `name`
   * and `keywords` make its palette entry "Ouvrir : <name>".
   */
  readonly nav: { readonly labelKey: string; readonly icon: Icon; readonly name?: Label; readonly keywords?: readonly string[] };
  readonly page: ModulePage | null;
  /** The global search's group for this module (its filter chip is labelled `labelKey`). */
  readonly search?: {
    readonly labelKey: string;
    run(query: string, limit: number, locale: string): Promise<readonly SearchHit[]>;
  };
  /** The newest items, newest first. */
  readonly recent?: (limit: number) => Promise<readonly RecentEntry[]>;
  /** The palette entries and shortcuts the module offers (its page's context or "global"). */
  readonly commands?: (shell: ShellServices) => readonly Command[];
  /**
   * The target opening an artefact that another module points at (an action's source chip,
   * a note's bridge): `sourceType` is one of `sourceTypes`.
   */
  readonly sources?: {
    readonly sourceTypes: readonly string[];
    targetOf(sourceType: string, sourceId: string): Target;
  };
  /**
   * What a note can be bridged to in this module: the notes' picker offers it as `source`
   * ("document", "workbook", "event", "file") and asks for the artefacts matching a typed text,
   * at most `limit`; `needsQuery` when only a typed text gets an answer (a search).
   */
  readonly bridge?: {
    readonly source: string;
    readonly needsQuery: boolean;
    find(typed: string, limit: number): Promise<readonly BridgeArtefact[]>;
  };
  /** Its files in the personal export archive ("documents/…", "notes/…"). */
  readonly exportPart?: (now: number) => Promise<readonly ExportFile[]>;
  /** Its lines in the diagnostics text ("Documents : 12"); a count it could not read is null. */
  readonly diagnostics?: () => Promise<readonly DiagnosticCount[]>;
  /** What the frame shows or runs for the module while the frame is shown (capture dialogs). */
  readonly frame?: {
    readonly overlay?: ComponentType;
  };
  /**
   * What the module shows beside an artefact of another module, where that artefact is open
   * (the notes bridged to it): drawn there by the shell's `ArtefactExtras`.
   */
  readonly artefactExtra?: ComponentType<ArtefactProps>;
}

/** An artefact as another module names it: its kind, its id and the label shown for it. */
export interface ArtefactProps {
  readonly kind: string;
  readonly id: string;
  readonly label: string;
}

export interface ExportFile {
  readonly path: string;
  readonly content: string | Uint8Array;
  /** The number of items the file holds, under this key of the manifest's counts. */
  readonly count?: { readonly key: string; readonly value: number };
  /** Its line in the archive's README. */
  readonly readme?: string;
}

export interface DiagnosticCount {
  /** Its label on the profile page (namespace "settings"). */
  readonly labelKey: string;
  /** Its label in the copied text ("SCRIVA docs        : "). */
  readonly copyLabel?: string;
  readonly count: number | null;
}

/** What the shell lends a module's commands. */
export interface ShellServices {
  /** Shows `route` and hands it `target`. */
  open(route: Route, target: Target): void;
  navigate(route: Route): void;
}

/**
 * Work the frame runs while it is shown, for parts of the program that have no page
 * (automation rules, the automatic backup): started when the frame mounts, stopped by the
 * function it returns.
 */
export type FrameTask = (notify: FrameNotices) => () => void;

export interface FrameNotices {
  success(text: string): void;
  /**
   * A text of the namespace `ns` (filled in with `values`), shown as an error once its texts
   * are loaded; a `lasting` one stays until it is closed.
   */
  error(ns: string, key: string, options?: { readonly values?: Readonly<Record<string, string | number>>; readonly lasting?: boolean }): void;
}

let declared: readonly ModuleDeclaration[] = [];
let tasks: readonly FrameTask[] = [];

/** Called once by the program's entry with every module's declaration. */
export function declareModules(modules: readonly ModuleDeclaration[], frameTasks: readonly FrameTask[] = []): void {
  declared = modules;
  tasks = frameTasks;
}

export function modules(): readonly ModuleDeclaration[] {
  return declared;
}

export function frameTasks(): readonly FrameTask[] {
  return tasks;
}

export function moduleOf(route: Route): ModuleDeclaration | undefined {
  return declared.find((module) => module.route === route);
}

/** The modules offered in the navigation: those with a page. */
export function navigableModules(): readonly ModuleDeclaration[] {
  return declared.filter((module) => module.page !== null);
}

/** The route and target opening an artefact of `sourceType`, or null when no module opens it. */
export function openingOf(sourceType: string, sourceId: string): { readonly route: Route; readonly target: Target } | null {
  const owner = declared.find((module) => module.sources?.sourceTypes.includes(sourceType));
  if (!owner?.sources) return null;
  return { route: owner.route, target: owner.sources.targetOf(sourceType, sourceId) };
}

/** The module whose page reads files of `extension` (lower case, no dot). */
export function moduleForExtension(extension: string): ModuleDeclaration | undefined {
  return declared.find((module) => module.page?.extensions?.includes(extension));
}

/** What pages hold that no save can write, by module: asked about before the profile opens. */
export function unsavedWork(): readonly string[] {
  return declared.flatMap((module) => {
    const what = module.page?.unsaved?.();
    return what ? [what] : [];
  });
}
