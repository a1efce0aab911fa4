// The numbered choice of a disk from the palette: the question's lines and the reading of the answer.
import type { CloudFolder } from "../api";

export const diskChoiceLines = (disks: readonly CloudFolder[]) => disks.map((disk, i) => `${i + 1}. ${disk.label} (${disk.root_path})`).join("\n");

/** The chosen disk for a typed answer, or null when it is not a number from 1 to the count. */
export function chosenDisk(disks: readonly CloudFolder[], answer: string): CloudFolder | null {
  const text = answer.trim();
  if (!/^\d+$/.test(text)) return null;
  return disks[Number(text) - 1] ?? null;
}
