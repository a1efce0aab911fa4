// The linked notes as the shell knows them: the page (a note id opens that note,
// "intent:new" a new one), the notes in the global search and in the recent items, and the
// palette's entries (new note through the page's create entry, search notes; the quick
// capture is the frame's), the capture
// dialog, and the export and diagnostics parts. A note is opened by its id
// wherever another module points at it.
import { lazy } from "react";
import { NotebookPen, Search } from "lucide-react";
import type { ModuleDeclaration } from "../../app/moduleContract";
import { jsonExportFile } from "../../app/settings/dataExport";
import { countOf } from "../../app/settings/diagnostics";
import { listNotes, searchNotes } from "./api";
import { plainSnippet } from "./markdown";
import { useNotella } from "./store";

export const notella: ModuleDeclaration = {
  route: "notella",
  nav: { labelKey: "routes.notella", icon: NotebookPen, name: { fr: "Notes", en: "Notes" }, keywords: ["notella", "note"] },
  page: {
    load: () => import("./NotellaPage"),
    quickCreate: true,
    intents: ["new"],
    artefact: "notella_note",
    create: { label: { fr: "Nouvelle note", en: "New note" }, keywords: ["note", "notella", "créer"] },
  },
  search: {
    labelKey: "search.modules.notella",
    run: async (query, limit) =>
      (await searchNotes(query, limit)).map((hit) => ({ module: "notella", target: hit.id, title: hit.title, detail: plainSnippet(hit.snippet) })),
  },
  recent: async (limit) =>
    (await listNotes(false))
      .map((note) => ({ module: "notella" as const, target: note.id, title: note.title, updatedAt: note.updated_at }))
      .sort((a, b) => b.updatedAt - a.updatedAt)
      .slice(0, limit),
  commands: (shell) => [
    {
      id: "notella.search",
      label: { fr: "Rechercher dans les notes", en: "Search notes" },
      keywords: ["note", "recherche", "search", "switcher"],
      category: "notella",
      context: "global",
      icon: Search,
      action: () => {
        // The page opens its quick switcher when it mounts, or at once when it is shown.
        useNotella.setState({ switcherOpen: true });
        shell.navigate("notella");
      },
    },
  ],
  sources: { sourceTypes: ["notella_note"], targetOf: (_type, id) => id },
  exportPart: async () => {
    const notes = await listNotes();
    return [jsonExportFile("notella/notes.json", "notella_notes", "- notella/notes.json : vos notes ;", notes)];
  },
  diagnostics: async () => [await countOf("diagnostics.notes", "Notella notes    : ", () => listNotes())],
  // The quick capture (Ctrl+Shift+Q, a frame key): loaded when the frame first shows.
  frame: { overlay: lazy(() => import("./NoteCaptureDialog").then((loaded) => ({ default: loaded.NoteCaptureDialog }))) },
  // Beside an open document, workbook, event or explorer item: the notes bridged to it.
  artefactExtra: lazy(() => import("./LinkedNotes").then((loaded) => ({ default: loaded.LinkedNotesOf }))),
};
