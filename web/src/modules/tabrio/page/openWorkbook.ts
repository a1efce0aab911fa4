// The workbook open on the page, for the shell's pending saves: its unsaved cells and sheet
// settings can be written at once from outside the page (before quitting, for instance).
import type { WorkbookSession } from "./session";

let open: WorkbookSession | null = null;

export function setOpenWorkbook(session: WorkbookSession | null): void {
  open = session;
  // The benchmarks, which set this flag before the page loads, time the engine on the workbook shown.
  const bench = globalThis as { varelixBenchHooks?: boolean; varelixOpenWorkbook?: WorkbookSession | null };
  if (bench.varelixBenchHooks === true) bench.varelixOpenWorkbook = session;
}

/** Writes the open workbook's pending cells and settings now; nothing when none is open. */
export async function flushOpenWorkbook(): Promise<void> {
  await open?.flush();
}

/** How many typed cells of the open workbook are not saved yet. */
export const unsavedCellCount = (): number => open?.saver.count ?? 0;
