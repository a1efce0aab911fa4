import { describe, expect, it } from "vitest";
import type { CloudFolder } from "../api";
import { chosenDisk, diskChoiceLines } from "./diskChoice";

const disks: CloudFolder[] = [
  { label: "Racine", root_path: "/", kind: "internal" },
  { label: "Données", root_path: "/srv/data", kind: "usb" },
];

describe("numbered choice of a disk", () => {
  it("lists the disks by number", () => {
    expect(diskChoiceLines(disks)).toBe("1. Racine (/)\n2. Données (/srv/data)");
  });

  it.each([
    ["2", "/srv/data"],
    [" 1 ", "/"],
    ["0", null],
    ["3", null],
    ["1.5", null],
    ["-1", null],
    ["deux", null],
    ["", null],
  ])("answer %j chooses %j", (answer, root) => {
    expect(chosenDisk(disks, answer)?.root_path ?? null).toBe(root);
  });
});
