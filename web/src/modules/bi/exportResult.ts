// A result written as a CSV file where the user chooses in the save dialog (which grants the
// file to the page), then said in a notice, with a word when the result had been cut.
import type { TFunction } from "i18next";
import { toast } from "sonner";
import { chooseSavePath, writeTextFile } from "../../ipc/dialog";
import { runCommand } from "../../ui/runCommand";
import type { BiQueryResult } from "./api";
import { resultToCsv } from "./model/delimited";

/** The CSV file name offered for a result: the tile's title or the dashboard's name, made safe. */
export function csvFileName(label: string): string {
  const base = label.trim().replace(/[\\/:*?"<>|\u0000-\u001f]+/g, "-").slice(0, 80) || "resultat";
  return `${base}.csv`;
}

/** Resolves once written, cancelled or failed (a failure has been shown). */
export async function exportResult(result: BiQueryResult, label: string, t: TFunction<"bi">): Promise<void> {
  const outcome = await runCommand(async () => {
    const path = await chooseSavePath(csvFileName(label), [{ name: "CSV", extensions: ["csv"] }]);
    if (path === null) return null;
    await writeTextFile(path, resultToCsv(result.columns, result.rows));
    return path;
  });
  if (outcome.ok && outcome.value !== null) {
    toast.success(t(result.truncated ? "export.doneTruncated" : "export.done", { count: result.row_count, name: outcome.value.replace(/^.*\//, "") }));
  }
}
