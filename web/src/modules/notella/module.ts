// The notes as the shell knows them today: the global search, the recent notes, the notes that
// actions point at, the note capture, and the export and diagnostics parts. No page yet.
import { lazy } from "react";
import { NotebookPen } from "lucide-react";
import type { ModuleDeclaration } from "../../app/moduleContract";
import { jsonExportFile } from "../../app/settings/dataExport";
import { excerptOf } from "../../app/search/globalSearch";
import { countOf } from "../../app/settings/diagnostics";
import { listNotes, searchNotes } from "./api";

export const notella: ModuleDeclaration = {
  route: "notella",
  nav: { labelKey: "routes.notella", icon: NotebookPen, name: { fr: "Notes", en: "Notes" }, keywords: ["notella", "note"] },
  page: null,
  search: {
    labelKey: "search.modules.notella",
    run: async (query, limit) =>
      (await searchNotes(query)).slice(0, limit).map((note) => ({ module: "notella", target: note.id, title: note.title, detail: excerptOf(note.content_text) })),
  },
  recent: async (limit) => (await listNotes()).slice(0, limit).map((n) => ({ module: "notella", target: n.id, title: n.title, updatedAt: n.updated_at })),
  sources: { sourceTypes: ["notella_note"], targetOf: (_type, id) => id },
  exportPart: async () => {
    const notes = await listNotes();
    return [jsonExportFile("notella/notes.json", "notella_notes", "- notella/notes.json : vos notes ;", notes)];
  },
  diagnostics: async () => [await countOf("diagnostics.notes", "Notella notes    : ", () => listNotes())],
  // Loaded when the frame first shows, not with the page's entry.
  frame: { overlay: lazy(() => import("./NoteCaptureDialog").then((loaded) => ({ default: loaded.NoteCaptureDialog }))) },
};
