// The Markdown checklist of the loaded actions: a title block, then one section per status
// that has actions, each action indented by its depth, by priority then due date.
import type { Action, ActionPriority, ActionStatus } from "./api";

const SECTION_ORDER: readonly ActionStatus[] = ["in_progress", "todo", "waiting", "done", "cancelled"];
const PRIORITY_ORDER: readonly ActionPriority[] = ["critical", "high", "medium", "low"];

export interface ChecklistTexts {
  readonly heading: string;
  /** The line under the heading, given today's date as YYYY-MM-DD. */
  stamp(date: string): string;
  status(status: ActionStatus): string;
  /** The mark after the title for a priority other than medium. */
  priority(priority: ActionPriority): string;
}

const utcDate = (ms: number) => new Date(ms).toISOString().slice(0, 10);

function byPriorityThenDue(a: Action, b: Action): number {
  const rank = PRIORITY_ORDER.indexOf(a.priority) - PRIORITY_ORDER.indexOf(b.priority);
  if (rank !== 0) return rank;
  if (a.due_date === b.due_date) return 0;
  if (a.due_date === null) return 1;
  if (b.due_date === null) return -1;
  return a.due_date - b.due_date;
}

function actionLines(action: Action, texts: ChecklistTexts): string[] {
  const indent = "  ".repeat(action.depth);
  let line = `${indent}- ${action.status === "done" ? "[x]" : "[ ]"} ${action.title}`;
  if (action.priority !== "medium") line += ` ${texts.priority(action.priority)}`;
  if (action.due_date !== null) line += ` 📅 ${utcDate(action.due_date)}`;
  const lines = [line];
  if (action.description !== null && action.description.trim() !== "")
    for (const text of action.description.split("\n")) lines.push(`${indent}  ${text}`);
  return lines;
}

export function checklistMarkdown(actions: readonly Action[], now: number, texts: ChecklistTexts): string {
  const lines = [texts.heading, "", texts.stamp(utcDate(now)), ""];
  for (const status of SECTION_ORDER) {
    const section = actions.filter((a) => a.status === status).sort(byPriorityThenDue);
    if (section.length === 0) continue;
    lines.push(`## ${texts.status(status)} (${section.length})`, "");
    for (const action of section) lines.push(...actionLines(action, texts));
    lines.push("");
  }
  return lines.join("\n");
}
