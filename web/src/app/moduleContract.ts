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
  readonly intents: readonly ("new" | "template" | "templates" | "open")[];
  /** The file extensions the page reads ("intent:open:"), lower case, without the dot. */
  readonly extensions?: readonly string[];
}

export interface ModuleDeclaration {
  readonly route: Route;
  /** The navigation entry; a module without a page is not offered in the navigation. */
  readonly nav: { readonly labelKey: string; readonly icon: Icon };
  readonly page: ModulePage | null;
  /** The global search's group for this module (its filter chip is labelled `labelKey`). */
  readonly search?: {
    readonly labelKey: string;
    run(query: string, limit: number): Promise<readonly SearchHit[]>;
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
  /** Its files in the personal export archive ("documents/…", "notes/…"). */
  readonly exportPart?: (now: number) => Promise<readonly ExportFile[]>;
  /** Its lines in the diagnostics text ("Documents : 12"). */
  readonly diagnostics?: () => Promise<readonly { readonly labelKey: string; readonly count: number }[]>;
}

export interface ExportFile {
  readonly path: string;
  readonly content: string | Uint8Array;
}

/** What the shell lends a module's commands. */
export interface ShellServices {
  /** Shows `route` and hands it `target`. */
  open(route: Route, target: Target): void;
  navigate(route: Route): void;
}

let declared: readonly ModuleDeclaration[] = [];

/** Called once by the program's entry with every module's declaration. */
export function declareModules(modules: readonly ModuleDeclaration[]): void {
  declared = modules;
}

export function modules(): readonly ModuleDeclaration[] {
  return declared;
}

export function moduleOf(route: Route): ModuleDeclaration | undefined {
  return declared.find((module) => module.route === route);
}
