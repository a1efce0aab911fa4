// What the spreadsheet page does with a target the program hands it: a workbook id opens it;
// "new" and "template:<id>" create a workbook and open it; "templates" shows the gallery;
// a file of the disk is imported into a new workbook, opened (a file that cannot be read
// says why and creates nothing).
import { parseStartIntent } from "../../../app/routes";
import * as api from "../api";
import type { Spreadsheet } from "../api";
import { defaultWorkbookName } from "../gallery/galleryModel";
import { storeTemplateScript } from "../gallery/templateScript";

export type TargetOutcome =
  | { readonly kind: "open"; readonly id: string }
  | { readonly kind: "gallery" }
  | { readonly kind: "none" };

export interface TargetWork {
  createBlank(): Promise<Spreadsheet>;
  createFromTemplate(templateId: string): Promise<Spreadsheet>;
  /** Imports a file into a new workbook: its id, or null when it could not be read (said). */
  importFile(path: string): Promise<string | null>;
}

/** The workbooks a target makes, through the back end. */
export function backendTargetWork(blankName: string, language: string, importFile: (path: string) => Promise<string | null>): TargetWork {
  return {
    importFile,
    createBlank: () => api.createSpreadsheet({ name: blankName }),
    async createFromTemplate(templateId) {
      const template = (await api.listTemplates()).find((candidate) => candidate.id === templateId);
      if (!template) throw new Error(`modèle inconnu : ${templateId}`);
      const made = await api.createFromTemplate(template.id, defaultWorkbookName(template, language, new Date()));
      void storeTemplateScript(api, made.id, template.python_script, typeof localStorage === "undefined" ? null : localStorage);
      return made;
    },
  };
}

/** Runs what `target` asks; a failed creation rejects with the back end's error. */
export async function followTarget(target: string, work: TargetWork): Promise<TargetOutcome> {
  const intent = parseStartIntent(target);
  if (intent === null) return target.startsWith("intent:") ? { kind: "none" } : { kind: "open", id: target };
  switch (intent.kind) {
    case "new":
      return { kind: "open", id: (await work.createBlank()).id };
    case "template":
      return { kind: "open", id: (await work.createFromTemplate(intent.id)).id };
    case "templates":
      return { kind: "gallery" };
    case "open": {
      const id = await work.importFile(intent.path);
      return id === null ? { kind: "none" } : { kind: "open", id };
    }
  }
}
