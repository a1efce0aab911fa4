// The page's keyboard: undo, redo, search, removing and leaving the selected addition, copying
// the picked text. Keys typed in a text field are left alone, Ctrl+F included.
import { useEffect } from "react";
import type { TFunction } from "i18next";
import { changeAdditions, chooseTool, pageState, redo, setPageState, undo } from "../store";
import { SEARCH_FIELD_ID } from "./SearchBox";
import { copyText } from "./textActions";

const inTextField = (target: EventTarget | null) =>
  target instanceof HTMLElement && (target.isContentEditable || ["INPUT", "TEXTAREA", "SELECT"].includes(target.tagName));

export function usePageKeys(t: TFunction) {
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const inOtherField = inTextField(event.target) && (event.target as HTMLElement).id !== SEARCH_FIELD_ID;
      if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === "f" && pageState().doc && !inOtherField) {
        const field = document.getElementById(SEARCH_FIELD_ID) as HTMLInputElement | null;
        field?.focus();
        field?.select();
        return event.preventDefault();
      }
      if (inTextField(event.target) || !pageState().doc || document.querySelector("[role=dialog]")) return;
      const mod = event.ctrlKey || event.metaKey;
      const key = event.key.toLowerCase();
      if (mod && key === "z" && !event.shiftKey) undo();
      else if (mod && (key === "y" || (key === "z" && event.shiftKey))) redo();
      else if (mod && key === "c" && pageState().picked) void copyText(t, pageState().picked!.text);
      else if (event.key === "Delete" || event.key === "Backspace") {
        const chosen = pageState().selectedAddition;
        if (!chosen) return;
        changeAdditions(chosen.pageId, (list) => list.filter((a) => a.id !== chosen.id));
        setPageState({ selectedAddition: null });
      } else if (event.key === "Escape") {
        chooseTool("select");
        setPageState({ selectedAddition: null });
      } else return;
      event.preventDefault();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [t]);
}
