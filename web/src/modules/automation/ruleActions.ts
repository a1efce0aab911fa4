// What a rule's actions do in the modules. Each action reports {ok, type, detail}; a failed
// one does not stop the next. Texts written into a workbook are kept as text: one that
// would open a formula is marked with a leading apostrophe, so that a mail subject such as
// "=HYPERLINK(…)" can never compute anything.
import { errorMessage } from "../../ipc/errors";
import { createDocument } from "../scriva";
import { createAction } from "../plan-action";
import { createEvent } from "../kalora";
import { createNote } from "../notella";
import { createSpreadsheet, getSpreadsheet, listCells, listSpreadsheets, setCellsBatch, type CellInput } from "../tabrio";
import type { Variables } from "../../ui/ruleEvents";
import { fillTemplate, type ActionType, type RuleAction } from "./rules";

export interface ActionOutcome {
  readonly ok: boolean;
  readonly type: ActionType;
  readonly detail: string;
}

export const EMPTY_DOCUMENT_JSON = '{"type":"doc","content":[]}';
export const DEFAULT_WORKBOOK = "CADENZO";
const ONE_HOUR_MS = 3_600_000;
const MAIL_FIELDS = ["mail.from", "mail.email", "mail.subject", "mail.snippet", "mail.date"] as const;
export const MAIL_HEADER = ["De", "Email", "Objet", "Extrait", "Date"] as const;

/** A cell text that no spreadsheet reads as a formula. */
export function asCellText(text: string): string {
  return /^[=+\-@\t\r]/.test(text) ? `'${text}` : text;
}

export interface RuleEffects {
  notify(text: string): void;
}

/** The rows to write into a sheet whose last used row is `lastRow` (-1 when empty). */
export function rowsToAppend(lastRow: number, filled: string, variables: Variables): CellInput[] {
  const hasMail = MAIL_FIELDS.some((field) => Object.prototype.hasOwnProperty.call(variables, field));
  const cell = (row: number, col: number, value: string): CellInput => ({ row, col, value: asCellText(value), data_type: "text" });
  if (!hasMail) return [cell(lastRow + 1, 0, filled)];
  const cells: CellInput[] = [];
  let next = lastRow + 1;
  if (lastRow < 0) {
    MAIL_HEADER.forEach((title, col) => cells.push(cell(0, col, title)));
    next = 1;
  }
  MAIL_FIELDS.forEach((field, col) => cells.push(cell(next, col, variables[field] ?? "")));
  return cells;
}

async function appendToWorkbook(rawName: string, filled: string, variables: Variables): Promise<void> {
  const name = rawName.trim() || DEFAULT_WORKBOOK;
  const existing = (await listSpreadsheets()).find((book) => book.name === name);
  const book = existing ?? (await createSpreadsheet({ name }));
  const sheets = (await getSpreadsheet(book.id))?.sheets ?? [];
  const first = [...sheets].sort((a, b) => a.order_index - b.order_index)[0];
  if (!first) throw new Error(`le classeur « ${name} » n'a aucune feuille`);
  const cells = await listCells(first.id);
  const lastRow = cells.reduce((last, c) => Math.max(last, c.row), -1);
  await setCellsBatch(first.id, rowsToAppend(lastRow, filled, variables));
}

async function perform(action: RuleAction, text: string, variables: Variables, effects: RuleEffects): Promise<void> {
  switch (action.type) {
    case "notify":
      effects.notify(text);
      return;
    case "createScrivaDocument":
      await createDocument({ title: text, content_json: EMPTY_DOCUMENT_JSON, content_text: "" });
      return;
    case "createAction":
      await createAction({ title: text });
      return;
    case "createEvent": {
      const now = Date.now();
      await createEvent({ title: text, starts_at: now, ends_at: now + ONE_HOUR_MS, all_day: true });
      return;
    }
    case "createNotellaNote":
      await createNote({ title: text, content_md: `# ${text}`, content_text: text });
      return;
    case "appendToTabrio":
      await appendToWorkbook(action.text, text, variables);
      return;
    default:
      throw new Error(`action inconnue : ${String((action as { type: unknown }).type)}`);
  }
}

export async function runRuleAction(action: RuleAction, variables: Variables, effects: RuleEffects): Promise<ActionOutcome> {
  const text = fillTemplate(action.text, variables);
  try {
    await perform(action, text, variables, effects);
    return { ok: true, type: action.type, detail: text };
  } catch (error) {
    return { ok: false, type: action.type, detail: errorMessage(error) };
  }
}
