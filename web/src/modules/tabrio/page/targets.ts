// What the spreadsheet page does with a target the program hands it: a workbook id opens it;
// "new" and "template:<id>" create a workbook and open it; "templates" shows the gallery;
// a file of the disk is not read by this page yet, and the page says so plainly.
import { parseStartIntent } from "../../../app/routes";
import * as api from "../api";
import type { Spreadsheet } from "../api";
import { defaultWorkbookName } from "../gallery/galleryModel";
import { storeTemplateScript } from "../gallery/templateScript";

export type TargetOutcome =
  | { readonly kind: "open"; readonly id: string }
  | { readonly kind: "gallery" }
  | { readonly kind: "unreadable"; readonly name: string }
  | { readonly kind: "none" };

export interface TargetWork {
  createBlank(): Promise<Spreadsheet>;
  createFromTemplate(templateId: string): Promise<Spreadsheet>;
}

/** The workbooks a target makes, through the back end. */
export function backendTargetWork(blankName: string, language: string): TargetWork {
  return {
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
    case "open":
      return { kind: "unreadable", name: intent.path.split(/[\\/]/).pop() ?? intent.path };
  }
}
