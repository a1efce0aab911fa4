import { describe, expect, it } from "vitest";
import { memoryStorage } from "../../test/memoryStorage";
import { diagnosticText, formatBytes } from "./diagnostics";
import { clearLocalPreferences } from "./localPrefs";
import { pointerExample } from "./StorageSection";

describe("profile settings", () => {
  it.each([
    [0, "0 o"],
    [1023, "1023 o"],
    [1024, "1.0 Ko"],
    [1_048_575, "1024.0 Ko"],
    [1_048_576, "1.00 Mo"],
    [1_073_741_824, "1.00 Go"],
  ])("shows %i bytes as %s", (bytes, shown) => {
    expect(formatBytes(bytes)).toBe(shown);
  });

  it("forgets only the keys of the product's colon prefixes", () => {
    const storage = memoryStorage({ "scriva:zoom": "1", "varelix:cmd-palette:freq": "{}", "varelix.lastRoute": "home", "varelix-language": "fr", other: "x" });
    expect(clearLocalPreferences(storage)).toBe(2);
    expect(["varelix.lastRoute", "varelix-language", "other"].every((key) => storage.getItem(key) !== null)).toBe(true);
    expect(storage.length).toBe(3);
  });

  it("copies the diagnostics with n/a for a count that failed", () => {
    const counts = [
      { labelKey: "diagnostics.documents", copyLabel: "SCRIVA docs        : ", count: 3 },
      { labelKey: "diagnostics.notes", copyLabel: "Notella notes    : ", count: null },
      { labelKey: "diagnostics.spreadsheets", copyLabel: "TABRIO sheets    : ", count: 0 },
      { labelKey: "diagnostics.upcoming", copyLabel: "KALORA upcoming   : ", count: 1 },
      { labelKey: "diagnostics.actions", copyLabel: "Plan d'action   : ", count: 2 },
    ];
    const text = diagnosticText(new Date("2027-01-01T00:00:00Z"), "1.0.2", "UA", null, counts, (count) => count.labelKey);
    expect(text.split("\n")).toEqual([
      "VARELIX Diagnostic 2027-01-01T00:00:00.000Z",
      "App version : 1.0.2",
      "User-Agent  : UA",
      "",
      "Data dir     : ",
      "DB size      : ",
      "DB WAL size  : ",
      "DB SHM size  : ",
      "DB TOTAL     : ",
      "Auth dir     : ",
      "",
      "SCRIVA docs        : 3",
      "Notella notes    : n/a",
      "TABRIO sheets    : 0",
      "KALORA upcoming   : 1",
      "Plan d'action   : 2",
    ]);
  });

  it("gives a pointer example on a drive letter or a Unix path", () => {
    expect(JSON.parse(pointerExample("C:\\Users\\a\\AppData"))).toEqual({ version: 1, data_dir: "D:\\varelix-data" });
    expect(pointerExample("/home/a/.local/share/varelix")).toBe('{\n  "version": 1,\n  "data_dir": "/Users/me/varelix-data"\n}');
  });
});
