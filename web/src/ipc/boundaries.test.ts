// A page reaches the back end only through its module's api.ts: no other source file may
// import the calling layer, and each command of the back end's list is declared in exactly
// one api.ts, so its name, arguments and reply are written once.
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import { COMMAND_NAMES } from "./generated/commands";

const SRC = fileURLToPath(new URL("..", import.meta.url));
const CALLING_LAYER = /from\s+["'](?:\.\.?\/)+(?:ipc\/)?(?:invoke|transport)["']/;

function sourceFiles(): string[] {
  return readdirSync(SRC, { recursive: true, encoding: "utf8" })
    .filter((path) => /\.tsx?$/.test(path) && !/\.test\.tsx?$/.test(path))
    .map((path) => path.split("\\").join("/"));
}

describe("the calling layer", () => {
  it("is imported only by api.ts files and by ipc itself", () => {
    const offenders = sourceFiles().filter(
      (path) => !path.startsWith("ipc/") && !path.endsWith("/api.ts") && CALLING_LAYER.test(readFileSync(join(SRC, path), "utf8")),
    );
    expect(offenders).toEqual([]);
  });

  it("recognises an import of it from a page", () => {
    expect(CALLING_LAYER.test('import { invoke } from "../../ipc/invoke";')).toBe(true);
    expect(CALLING_LAYER.test('import { listen } from "../ipc/events";')).toBe(false);
  });
});

describe("the api.ts files", () => {
  // Each call an api.ts makes: the command's name, and whether it goes with a request id.
  const CALL = /invoke(Create)?(?:<.*?>)?\(\s*"(cmd_[a-z0-9_]+)"/g;
  const calls = () =>
    sourceFiles()
      .filter((path) => path.endsWith("/api.ts"))
      .flatMap((path) => [...readFileSync(join(SRC, path), "utf8").matchAll(CALL)])
      .map(([, create, name]) => ({ name: name!, withRequestId: create !== undefined }));

  it("declare every command of the back end's list exactly once", () => {
    const declared = calls().map((call) => call.name);
    const known: ReadonlySet<string> = new Set(COMMAND_NAMES);
    expect(COMMAND_NAMES.filter((name) => declared.filter((d) => d === name).length !== 1)).toEqual([]);
    expect(declared.filter((name) => !known.has(name))).toEqual([]);
  });

  it("send a request id with exactly the creations that the back end de-duplicates", () => {
    const withRequestId = calls()
      .filter((call) => call.withRequestId)
      .map((call) => call.name);
    expect(withRequestId.sort()).toEqual([
      "cmd_bi_create_dashboard",
      "cmd_deckaro_create_deck",
      "cmd_kalora_create_event",
      "cmd_notella_create_note",
      "cmd_pdf_signature_save",
      "cmd_plan_action_create_action",
      "cmd_scriva_create_document",
      "cmd_tabrio_create_from_template",
      "cmd_tabrio_create_sheet",
      "cmd_tabrio_create_snapshot",
      "cmd_tabrio_create_spreadsheet",
      "cmd_tabrio_duplicate_spreadsheet",
    ]);
  });
});
