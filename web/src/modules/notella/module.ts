// The linked notes as the shell knows them: the page (a note id opens that note,
// "intent:new" a new one), the notes in the global search and in the recent items, and the
// palette's entries (new note, quick capture, search notes). A note is opened by its id
// wherever another module points at it.
import { NotebookPen, NotepadText, Search, Zap } from "lucide-react";
import type { ModuleDeclaration } from "../../app/moduleContract";
import { listNotes, searchNotes } from "./api";
import { plainSnippet } from "./markdown";
import { NOTE_CAPTURE_EVENT } from "./NoteCaptureDialog";
import { useNotella } from "./store";

export const notella: ModuleDeclaration = {
  route: "notella",
  nav: { labelKey: "routes.notella", icon: NotebookPen },
  page: { load: () => import("./NotellaPage"), intents: ["new"] },
  search: {
    labelKey: "routes.notella",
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
      id: "notella.new",
      label: { fr: "Nouvelle note", en: "New note" },
      keywords: ["note", "notella", "créer"],
      category: "notella",
      context: "global",
      icon: NotepadText,
      action: () => shell.open("notella", "intent:new"),
    },
    {
      id: "capture.note",
      label: { fr: "Nouvelle note (capture rapide)", en: "New note (quick capture)" },
      keywords: ["note", "capture"],
      category: "notella",
      context: "global",
      icon: Zap,
      shortcut: "Ctrl+Shift+Q",
      action: () => window.dispatchEvent(new Event(NOTE_CAPTURE_EVENT)),
    },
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
};
