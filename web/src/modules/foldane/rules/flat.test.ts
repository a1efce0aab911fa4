import { describe, expect, it } from "vitest";
import { flatRoot, orderedColumns } from "./flat";

const disks = [
  { label: "Système", root_path: "/", kind: "internal" as const },
  { label: "Clé", root_path: "/media/ana/KEY", kind: "usb" as const },
];

describe("flat view", () => {
  it.each([
    [null, "/"],
    ["/media/ana/KEY/photos", "/"],
    ["/home/ana", "/"],
  ])("covers the first matching disk from %s", (current, root) => expect(flatRoot(disks, current)).toBe(root));

  it("picks the volume when no earlier disk is a prefix, in lower case, and none without disks", () => {
    expect(flatRoot(disks.slice(1), "/MEDIA/ana/key/x")).toBe("/media/ana/KEY");
    expect(flatRoot([], "/x")).toBeNull();
  });

  it("keeps the fixed order and the locked columns whatever is saved", () => {
    expect(orderedColumns(["extension", "size", "bogus"])).toEqual(["name", "path", "size", "extension"]);
  });
});
