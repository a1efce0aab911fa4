// Table and chart cells edited as text: one row a line, cells separated by tabs.
export const cellsToText = (cells: readonly (readonly string[])[]) => cells.map((r) => r.join("\t")).join("\n");

export function textToCells(text: string): string[][] {
  const lines = text.replace(/\r\n?/g, "\n").split("\n");
  while (lines.length > 1 && lines[lines.length - 1].trim() === "") lines.pop();
  const rows = lines.slice(0, 40).map((l) => l.split("\t").slice(0, 12).map((c) => c.slice(0, 2000)));
  const cols = Math.max(1, ...rows.map((r) => r.length));
  return rows.map((r) => Array.from({ length: cols }, (_, i) => r[i] ?? ""));
}
