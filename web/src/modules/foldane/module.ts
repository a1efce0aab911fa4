// The file explorer as the shell knows it: its page (a target is a path to show), the file
// index in the global search, and the folders and files that actions point at.
import { FolderTree } from "lucide-react";
import type { ModuleDeclaration } from "../../app/moduleContract";
import { search } from "./api";

export const foldane: ModuleDeclaration = {
  route: "foldane",
  nav: { labelKey: "routes.foldane", icon: FolderTree, name: { fr: "Fichiers", en: "Files" }, keywords: ["foldane", "explorateur", "dossiers"] },
  page: { load: () => import("./FoldanePage"), intents: [], artefact: "foldane_file" },
  search: {
    labelKey: "search.modules.foldane",
    run: async (query, limit) =>
      (await search(query, { kind: "all_disks" }, limit)).map((hit) => ({ module: "foldane", target: hit.canonical_path, title: hit.name, detail: hit.canonical_path })),
  },
  sources: { sourceTypes: ["foldane_file", "foldane_folder"], targetOf: (_type, path) => path },
  bridge: {
    source: "file",
    needsQuery: true,
    find: async (typed, limit) =>
      (await search(typed, { kind: "all_disks" }, limit)).map((hit) => ({ kind: hit.item_type === "folder" ? "foldane_folder" : "foldane_file", ref: hit.id, label: hit.name })),
  },
};
