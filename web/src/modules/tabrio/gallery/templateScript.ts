// A template's Python script becomes the new workbook's "python_script" setting unless the
// workbook already has one. Writes for one workbook are chained; a script that cannot be
// written waits in local storage and is written the next time the workbook's script loads.
import type { SheetSetting } from "../api";

export const SCRIPT_KEY = "python_script";
export const waitingKey = (workbookId: string) => `tabrio:pyscript:${workbookId}`;

export interface ScriptApi {
  getSpreadsheetSettings(id: string): Promise<SheetSetting[]>;
  setSpreadsheetSetting(id: string, key: string, valueJson: string): Promise<unknown>;
}

const chains = new Map<string, Promise<void>>();

function chained(workbookId: string, work: () => Promise<void>): Promise<void> {
  const next = (chains.get(workbookId) ?? Promise.resolve()).then(work);
  const settled = next.catch(() => undefined);
  chains.set(workbookId, settled);
  void settled.then(() => {
    if (chains.get(workbookId) === settled) chains.delete(workbookId);
  });
  return next;
}

/** The stored script, or null when absent or not a JSON string. */
function storedScript(settings: readonly SheetSetting[]): string | null {
  const found = settings.find((s) => s.key === SCRIPT_KEY);
  if (!found) return null;
  try {
    const value: unknown = JSON.parse(found.value_json);
    return typeof value === "string" ? value : null;
  } catch {
    return null;
  }
}

/** Stores a template's script after a creation; never rejects. */
export function storeTemplateScript(api: ScriptApi, workbookId: string, script: string | undefined, storage: Storage | null): Promise<void> {
  if (script === undefined || script.trim() === "") return Promise.resolve();
  return chained(workbookId, async () => {
    try {
      const current = storedScript(await api.getSpreadsheetSettings(workbookId));
      if (current === null || current === "") await api.setSpreadsheetSetting(workbookId, SCRIPT_KEY, JSON.stringify(script));
    } catch {
      console.warn("[tabrio] script du modèle non enregistré en base");
      if (storage && storage.getItem(waitingKey(workbookId)) === null) storage.setItem(waitingKey(workbookId), script);
    }
  });
}

/** Writes a script left waiting in local storage into the workbook's setting. */
export function moveWaitingScript(api: ScriptApi, workbookId: string, storage: Storage | null): Promise<void> {
  const waiting = storage?.getItem(waitingKey(workbookId));
  if (!storage || waiting === null || waiting === undefined) return Promise.resolve();
  return chained(workbookId, async () => {
    try {
      await api.setSpreadsheetSetting(workbookId, SCRIPT_KEY, JSON.stringify(waiting));
      storage.removeItem(waitingKey(workbookId));
    } catch {
      console.warn("[tabrio] migration du script Python reportée");
    }
  });
}
