// The spreadsheet module as the shell knows it: its page and the targets it opens (a
// workbook, a new one, one from a template, the gallery, a file), its search over the
// workbooks' names, its recent workbooks, its part of the export and of the diagnostics; and
// the frame's removal of workbooks whose import a quit cut short.
import { Sheet } from "lucide-react";
import type { FrameTask, ModuleDeclaration } from "../../app/moduleContract";
import { jsonExportFile } from "../../app/settings/dataExport";
import { matchesQuery } from "../../app/search/globalSearch";
import { countOf } from "../../app/settings/diagnostics";
import * as api from "./api";
import { listSweptSpreadsheets as listSpreadsheets, sweepInterruptedImports } from "./exchange/importMark";

/** At the start of a session, the workbooks an import did not finish are removed, and the user told. */
export const removeInterruptedImportsTask: FrameTask = (notify) => {
  void sweepInterruptedImports(api, (names) =>
    notify.error("exchange", "workbook.importInterrupted", { values: { count: names.length, names: names.join(", ") }, lasting: true }),
  );
  return () => {};
};

export const tabrio: ModuleDeclaration = {
  route: "tabrio",
  nav: { labelKey: "routes.tabrio", icon: Sheet, name: { fr: "Tableur", en: "Spreadsheet" }, keywords: ["tabrio", "classeur", "tableau"] },
  page: {
    load: () => import("./TabrioPage"),
    intents: ["new", "template", "templates", "open"],
    extensions: ["xlsx", "xls", "ods", "fods", "csv", "tsv"],
    artefact: "tabrio_sheet",
    create: { label: { fr: "Nouveau classeur", en: "New workbook" }, keywords: ["créer", "classeur"] },
  },
  search: {
    labelKey: "search.modules.tabrio",
    run: async (query, limit) =>
      (await listSpreadsheets())
        .filter((w) => matchesQuery(query, w.name, w.description))
        .slice(0, limit)
        .map((w) => ({ module: "tabrio", target: w.id, title: w.name, detail: w.description ?? "" })),
  },
  recent: async (limit) => (await listSpreadsheets()).slice(0, limit).map((w) => ({ module: "tabrio", target: w.id, title: w.name, updatedAt: w.updated_at })),
  sources: { sourceTypes: ["tabrio_sheet", "tabrio_cell"], targetOf: (_type, id) => id },
  bridge: {
    source: "workbook",
    needsQuery: false,
    find: async (typed, limit) =>
      (await listSpreadsheets()).filter((s) => matchesQuery(typed, s.name)).slice(0, limit).map((s) => ({ kind: "tabrio_spreadsheet", ref: s.id, label: s.name })),
  },
  exportPart: async () => {
    const spreadsheets = await listSpreadsheets();
    return [jsonExportFile("tabrio/spreadsheets.json", "tabrio_spreadsheets", "- tabrio/spreadsheets.json : la liste de vos classeurs ;", spreadsheets)];
  },
  diagnostics: async () => [await countOf("diagnostics.spreadsheets", "TABRIO sheets    : ", listSpreadsheets)],
};
