import { describe, expect, it } from "vitest";
import { makeFsEntry } from "../../../test/factory";
import { breadcrumbOf, parentOf } from "./paths";
import { formatSize, splitHighlight } from "./format";
import { nameProblem, renameSelection } from "./names";
import { openingRule } from "./opening";
import { nextSort, sortListing } from "./listing";

describe("explorer paths", () => {
  it.each([
    ["/home/ana/docs", ["/", "/home", "/home/ana", "/home/ana/docs"]],
    ["c:/Users/ana", ["C:\\", "C:\\Users", "C:\\Users\\ana"]],
    ["\\\\nas\\photos\\2024", ["\\\\nas\\photos", "\\\\nas\\photos\\2024"]],
  ])("breadcrumb of %s", (path, paths) => {
    expect(breadcrumbOf(path).map((s) => s.path)).toEqual(paths);
  });

  it("labels a share with its server and a drive with its upper-cased letter", () => {
    expect(breadcrumbOf("\\\\nas\\photos")[0]!.label).toBe("photos - nas");
    expect(breadcrumbOf("d:\\x")[0]!.label).toBe("D:");
  });

  it.each([
    ["/home/ana/a.txt", "/home/ana"],
    ["/top", "/"],
    ["/home/ana/", "/home"],
    ["C:\\a.txt", "C:\\"],
    ["relative", null],
  ])("parent of %s", (path, parent) => expect(parentOf(path)).toBe(parent));
});

describe("explorer formats", () => {
  it.each([
    [null, "—"],
    [0, "0 B"],
    [1023, "1023 B"],
    [1536, "1.5 KB"],
    [5 * 1024 ** 3, "5.0 GB"],
    [3 * 1024 ** 5, "3072.0 TB"],
  ])("size %s", (size, shown) => expect(formatSize(size)).toBe(shown));

  it.each([
    ["a\uE000bc\uE001d", [["a", false], ["bc", true], ["d", false]]],
    ["\uE000ab", [["ab", true]]],
    ["a\uE001b\uE000\uE001c", [["abc", false]]],
    ["\uE000a\uE001\uE000b\uE001", [["ab", true]]],
  ])("highlight %j", (text, pieces) => {
    expect(splitHighlight(text).map((p) => [p.text, p.marked])).toEqual(pieces);
  });
});

describe("name rule", () => {
  it.each([
    ["  ", { key: "empty" }],
    ["x".repeat(256), { key: "tooLong", count: 256 }],
    ["a*b\u0001", { key: "forbidden", char: "*" }],
    ["a\u0001*", { key: "control" }],
    ["aux.txt", { key: "reserved", name: "aux.txt" }],
    ["LPT1", { key: "reserved", name: "LPT1" }],
    ["auxiliary", null],
    ["x".repeat(255), null],
  ])("%j", (text, problem) => expect(nameProblem(text)).toEqual(problem));

  it.each([
    ["archive.tar.gz", "file", "archive.tar"],
    [".profile", "file", ".profile"],
    ["v1.2", "folder", "v1.2"],
  ] as const)("preselects in %s", (name, kind, selected) => {
    const [from, to] = renameSelection(name, kind);
    expect(name.slice(from, to)).toBe(selected);
  });
});

describe("file opening", () => {
  it.each([
    ["/a/Rapport.PDF", { kind: "inside", route: "pdf" }],
    ["/a/t.ods", { kind: "inside", route: "tabrio" }],
    ["/a/photo.jpg", { kind: "system" }],
    ["/a/data.bin", { kind: "none" }],
    ["/a/Makefile", { kind: "none" }],
  ])("%s", (path, rule) => expect(openingRule(path)).toEqual(rule));
});

describe("listing order", () => {
  const items = [
    makeFsEntry({ name: "b.txt", size: 10, mtime: 3 }),
    makeFsEntry({ name: "Zeta", kind: "folder", size: null, mtime: 1 }),
    makeFsEntry({ name: "Écran.txt", size: null, mtime: 2 }),
    makeFsEntry({ name: "alpha", kind: "folder", size: null, mtime: 9 }),
  ];
  const names = (sort: Parameters<typeof sortListing>[1]) => sortListing(items, sort).map((i) => i.name);

  it("keeps folders first in both directions", () => {
    expect(names({ column: "name", direction: "asc" })).toEqual(["alpha", "Zeta", "b.txt", "Écran.txt"]);
    expect(names({ column: "name", direction: "desc" })).toEqual(["Zeta", "alpha", "Écran.txt", "b.txt"]);
    expect(names({ column: "size", direction: "desc" })).toEqual(["Zeta", "alpha", "b.txt", "Écran.txt"]);
  });

  it("orders names as the interface language does, whatever the system's locale", () => {
    const named = ["zebra", "Été 2026", "archives", "Ärende"].map((name) => makeFsEntry({ name }));
    const order = (language: string) => sortListing(named, { column: "name", direction: "asc" }, language).map((i) => i.name);
    expect(order("fr")).toEqual(["archives", "Ärende", "Été 2026", "zebra"]);
    // Swedish puts Ä after z: the language given decides, not a default.
    expect(order("sv")).toEqual(["archives", "Été 2026", "zebra", "Ärende"]);
  });

  it("flips the active column and starts another ascending", () => {
    expect(nextSort({ column: "name", direction: "asc" }, "name")).toEqual({ column: "name", direction: "desc" });
    expect(nextSort({ column: "name", direction: "desc" }, "size")).toEqual({ column: "size", direction: "asc" });
  });
});
