// The page's keyboard: refresh, new folder, search, rename, delete, moving the selection,
// opening and going up. Keys typed into a text field are left alone (the refresh included),
// and only the refresh works while one of the page's dialogs is shown.
import { useEffect } from "react";
import { dialogOpen } from "../../../ui/Modal";
import { activate, closeSearch, moveSelection, navigate, openSearch, refresh, select, selectedItem, startRename, useFoldane } from "../store";
import type { FsEntry } from "../api";
import type { MenuRequest } from "./ItemMenu";

function typingIn(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  return target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement || target.isContentEditable;
}

export function useExplorerKeys(request: (request: MenuRequest) => void, focusSearch: () => void, openMenu: (item: FsEntry) => void) {
  useEffect(() => {
    function onKey(event: KeyboardEvent) {
      const mod = event.ctrlKey || event.metaKey;
      if (typingIn(event.target)) return;
      if (event.key === "F5" || (mod && event.key.toLowerCase() === "r")) {
        event.preventDefault();
        refresh();
        return;
      }
      if (dialogOpen() || document.querySelector("[data-explorer-menu]")) return;
      const state = useFoldane.getState();
      const item = selectedItem();
      if (mod && event.shiftKey && event.key.toLowerCase() === "n") {
        event.preventDefault();
        if (state.current) request({ kind: "newFolder", parent: state.current });
      } else if (mod && !event.shiftKey && event.key.toLowerCase() === "f") {
        event.preventDefault();
        openSearch();
        setTimeout(focusSearch, 30);
      } else if (event.key === "F2" && state.selection) {
        event.preventDefault();
        startRename(state.selection);
      } else if (event.key === "Delete" && item) {
        event.preventDefault();
        request({ kind: event.shiftKey ? "deleteForGood" : "trash", item });
      } else if (event.key === "Escape") {
        if (state.searchOpen) closeSearch();
        else select(null);
      } else if (event.key === "ArrowDown" || event.key === "ArrowUp") {
        if (state.view !== "tree" || state.searchOpen) return;
        event.preventDefault();
        moveSelection(event.key === "ArrowDown" ? 1 : -1);
      } else if ((event.key === "ContextMenu" || (event.shiftKey && event.key === "F10")) && item) {
        event.preventDefault();
        openMenu(item);
      } else if (event.key === "Enter" && item) {
        event.preventDefault();
        activate(item);
      } else if ((event.key === "Backspace" || (event.altKey && event.key === "ArrowLeft")) && state.listing?.parent) {
        event.preventDefault();
        navigate(state.listing.parent);
      }
    }
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [request, focusSearch, openMenu]);
}
