// The explorer's commands in the palette, offered only while the page is shown. Their
// shortcuts are hints: the page's own keys handle them.
import { useEffect } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { registerCommand, type Command } from "../../../app/palette/registry";
import { promptText } from "../../../ui/promptText";
import { chosenDisk, diskChoiceLines } from "../rules/diskChoice";
import { navigate, openSearch, refresh, selectedItem, setView, useFoldane } from "../store";
import type { MenuRequest } from "./ItemMenu";

type Entry = Omit<Command, "context" | "category" | "shortcut" | "shortcutHint"> & { readonly category?: string; readonly shortcut?: string };

export function useFoldanePaletteCommands(request: (request: MenuRequest) => void, focusSearch: () => void) {
  const { t } = useTranslation("commandPalette");

  useEffect(() => {
    const needItem = (act: (item: NonNullable<ReturnType<typeof selectedItem>>) => void) => () => {
      const item = selectedItem();
      if (item) act(item);
      else toast.error(t("foldane.selectItem"));
    };
    const search = () => {
      openSearch();
      setTimeout(focusSearch, 30);
    };
    const listDisks = () => {
      const disks = useFoldane.getState().disks ?? [];
      if (disks.length === 0) toast.info(t("foldane.noDisk"));
      else toast.info(t("foldane.disks", { count: disks.length, labels: disks.map((disk) => disk.label).join(", ") }));
    };
    const selectDisk = async () => {
      const disks = useFoldane.getState().disks ?? [];
      if (disks.length === 0) {
        toast.error(t("foldane.noDisk"));
        return;
      }
      const answer = await promptText({ title: t("foldane.selectDiskTitle"), message: `${t("foldane.selectDiskMessage", { count: disks.length })}\n${diskChoiceLines(disks)}` });
      if (answer === null) return;
      const disk = chosenDisk(disks, answer);
      if (disk) navigate(disk.root_path);
      else toast.error(t("foldane.badDiskNumber"));
    };
    const entries: Entry[] = [
      { id: "foldane.view.tree", label: { fr: "Vue arborescence", en: "Tree view" }, keywords: ["arborescence", "tree", "dossiers", "folder", "arbre"], action: () => setView("tree") },
      {
        id: "foldane.file.create-folder",
        label: { fr: "Nouveau dossier", en: "New folder" },
        shortcut: "Ctrl+Shift+N",
        keywords: ["nouveau", "new", "dossier", "folder", "creer", "créer", "create"],
        action: () => {
          const current = useFoldane.getState().current;
          if (current) request({ kind: "newFolder", parent: current });
          else toast.error(t("foldane.selectFolder"));
        },
      },
      { id: "foldane.file.rename", label: { fr: "Renommer", en: "Rename" }, shortcut: "F2", keywords: ["renommer", "rename", "modifier", "edit", "titre"], action: needItem((item) => request({ kind: "rename", item })) },
      {
        id: "foldane.file.link-to-action",
        label: { fr: "Lier à une action", en: "Link to an action" },
        keywords: ["lier", "action", "plan", "link", "task", "ancrer"],
        action: () => {
          const item = selectedItem();
          if (item) request({ kind: "linkAction", item });
          else toast.error(t(useFoldane.getState().selection === null ? "foldane.selectItem" : "foldane.itemGone"));
        },
      },
      { id: "foldane.file.delete", label: { fr: "Supprimer", en: "Delete" }, shortcut: "Delete", keywords: ["supprimer", "delete", "retirer", "remove", "effacer"], action: needItem((item) => request({ kind: "trash", item })) },
      {
        id: "foldane.search.global",
        label: { fr: "Recherche globale…", en: "Global search…" },
        shortcut: "Ctrl+F",
        category: "foldane.search",
        keywords: ["recherche", "search", "find", "trouver", "global", "full-text", "fts"],
        action: search,
      },
      { id: "foldane.search.by-name", label: { fr: "Recherche par nom", en: "Search by name" }, category: "foldane.search", keywords: ["nom", "name", "titre", "title"], action: search },
      { id: "foldane.disks.select", label: { fr: "Choisir un disque…", en: "Select drive…" }, keywords: ["disque", "drive", "volume", "select", "choisir"], action: () => void selectDisk() },
      { id: "foldane.disks.list", label: { fr: "Lister disques", en: "List drives" }, keywords: ["disques", "drives", "volumes", "list", "lister"], action: listDisks },
      { id: "foldane.refresh", label: { fr: "Actualiser FOLDANE", en: "Refresh FOLDANE" }, shortcut: "F5", keywords: ["refresh", "actualiser", "recharger", "reload"], action: refresh },
    ];
    const releases = entries.map(({ shortcut, category = "foldane.actions", ...entry }) =>
      registerCommand({ ...entry, context: "foldane", category, ...(shortcut ? { shortcutHint: shortcut } : {}) }),
    );
    return () => releases.forEach((release) => release());
  }, [request, focusSearch, t]);
}
