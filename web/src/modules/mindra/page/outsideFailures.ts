// Why an outside client's call failed. The log writes every failure a page answered as
// "refused", whoever failed: the page knows which calls the user declined, because it asked,
// and keeps the text of each failure it answered while the program runs. A row is tied to
// that answer by its tool, the answer's size and the moment it was written.
import type { AnsweredMcpFailure } from "../../../app/mcpBridge";
import type { AuditLogRow } from "../api";

/** The task type the log writes for a tool name. */
export function auditTaskType(tool: string): string {
  const kept = tool.trim().replace(/[^A-Za-z0-9._-]/g, "").toLowerCase().slice(0, 64);
  return kept === "" ? "chat" : kept;
}

const bytes = (text: string) => new TextEncoder().encode(text).length;

/** A row is written after the page's answer reached the back end, within a moment. */
const BEFORE_MS = 2_000;
const AFTER_MS = 15_000;

/** The answered failure behind each outside row the page answered, by row id. */
export function outsideFailures(rows: readonly AuditLogRow[], answered: readonly AnsweredMcpFailure[]): Map<string, AnsweredMcpFailure> {
  const found = new Map<string, AnsweredMcpFailure>();
  const free = answered.map((failure) => ({ failure, task: auditTaskType(failure.tool), size: bytes(failure.text) }));
  const outside = rows.filter((row) => row.provider === "mcp" && row.outcome === "error" && row.error_kind === "refused");
  for (const row of [...outside].sort((a, b) => a.created_at - b.created_at)) {
    let best = -1;
    free.forEach(({ failure, task, size }, i) => {
      const gap = row.created_at - failure.at;
      if (task !== row.task_type || size !== row.request_bytes || gap < -BEFORE_MS || gap > AFTER_MS) return;
      if (best < 0 || Math.abs(gap) < Math.abs(row.created_at - free[best].failure.at)) best = i;
    });
    if (best >= 0) found.set(row.id, free.splice(best, 1)[0].failure);
  }
  return found;
}
