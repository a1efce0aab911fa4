import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { memoryStorage } from "../../test/memoryStorage";
import { emitCadenzoEvent, subscribeCadenzo } from "../../ui/ruleEvents";
import { asCellText, rowsToAppend } from "./ruleActions";
import { conditionHolds, dailyRulesDue, fillTemplate, matchingRules, RULES_KEY, type Rule } from "./rules";
import { startCadenzoRunner } from "./runner";

const invoke = vi.hoisted(() => vi.fn());
vi.mock("../../ipc/transport", () => ({ invoke, listen: vi.fn() }));

const rule = (over: Partial<Rule> = {}): Rule => ({
  id: "r1",
  name: "Règle",
  enabled: true,
  trigger: "onScrivaDocumentCreated",
  conditions: [],
  actions: [{ id: "a1", type: "notify", text: "Nouveau : {{ document.title }}" }],
  createdAt: 0,
  runCount: 0,
  lastRunAt: null,
  ...over,
});

describe("rule matching", () => {
  it("fills placeholders, white space allowed, an absent variable giving nothing", () => {
    expect(fillTemplate("{{a}}-{{  b.c }}-{{missing}}", { a: "1", "b.c": "2" })).toBe("1-2-");
  });

  it.each([
    ["an empty value always holds", { field: "mail.subject", op: "equals", value: "  " }, {}, true],
    ["contains ignores case", { field: "mail.subject", op: "contains", value: "Facture" }, { "mail.subject": "Votre facture de mars" }, true],
    ["equals is whole", { field: "mail.subject", op: "equals", value: "facture" }, { "mail.subject": "facture 2" }, false],
    ["startsWith", { field: "mail.from", op: "startsWith", value: "ali" }, { "mail.from": "Alice" }, true],
    ["an absent variable is empty", { field: "x", op: "contains", value: "a" }, {}, false],
    ["an unknown operator holds", { field: "x", op: "regex", value: "a" }, {}, true],
  ])("%s", (_name, condition, variables, holds) => {
    expect(conditionHolds({ id: "c", ...condition } as never, variables)).toBe(holds);
  });

  it("keeps only enabled, valid rules of the trigger", () => {
    const rules = [
      rule({ id: "ok" }),
      rule({ id: "off", enabled: false }),
      rule({ id: "unnamed", name: " " }),
      rule({ id: "blank", actions: [{ id: "a", type: "notify", text: " " }] }),
      rule({ id: "other", trigger: "onActionCreated" }),
    ];
    expect(matchingRules(rules, "onScrivaDocumentCreated", {}).map((r) => r.id)).toEqual(["ok"]);
  });

  it("runs a daily rule run at 23:59 again after midnight, not twice the same day", () => {
    const evening = new Date(2027, 0, 10, 23, 59).getTime();
    const daily = rule({ trigger: "daily", lastRunAt: evening });
    expect(dailyRulesDue([daily], evening + 30_000)).toEqual([]);
    expect(dailyRulesDue([daily], evening + 120_000)).toHaveLength(1);
  });
});

describe("workbook rows", () => {
  it("never lets a text open a formula", () => {
    expect(["=1+1", "+33 6", "-2", "@SUM(A1)", "Facture"].map(asCellText)).toEqual(["'=1+1", "'+33 6", "'-2", "'@SUM(A1)", "Facture"]);
  });

  it("writes a header above the mail fields in an empty sheet, then appends after the last row", () => {
    const mail = { "mail.from": "Alice", "mail.subject": "=HYPERLINK(\"x\")" };
    expect(rowsToAppend(-1, "", mail).map((c) => [c.row, c.col, c.value])).toEqual([
      [0, 0, "De"], [0, 1, "Email"], [0, 2, "Objet"], [0, 3, "Extrait"], [0, 4, "Date"],
      [1, 0, "Alice"], [1, 1, ""], [1, 2, "'=HYPERLINK(\"x\")"], [1, 3, ""], [1, 4, ""],
    ]);
    expect(rowsToAppend(4, "ligne", {})).toEqual([{ row: 5, col: 0, value: "ligne", data_type: "text" }]);
  });
});

describe("runner", () => {
  beforeEach(() => invoke.mockReset());
  afterEach(() => vi.unstubAllGlobals());

  it("runs a matching rule, records the run, and what the rule creates sets off nothing", async () => {
    const rules = [
      rule({ id: "create", actions: [{ id: "a", type: "createScrivaDocument", text: "Suite de {{document.title}}" }] }),
    ];
    vi.stubGlobal("localStorage", memoryStorage({ [RULES_KEY]: JSON.stringify(rules) }));
    invoke.mockImplementation(async (_name: string, args?: { input?: { title: string } }) => ({ id: "d2", title: args?.input?.title }));
    const seen: string[] = [];
    const listen = subscribeCadenzo((trigger) => seen.push(trigger));
    const stop = startCadenzoRunner({ notify: () => {}, now: () => 1_000 });
    emitCadenzoEvent("onScrivaDocumentCreated", { "document.title": "Rapport" });
    await vi.waitFor(() => expect(JSON.parse(localStorage.getItem(RULES_KEY)!)[0].runCount).toBe(1));
    stop();
    listen();
    const creates = invoke.mock.calls.filter(([name]) => name === "cmd_scriva_create_document");
    expect(creates).toHaveLength(1);
    expect(creates[0][1].input).toEqual({ title: "Suite de Rapport", content_json: '{"type":"doc","content":[]}', content_text: "" });
    // The user's own event was seen; the rule's document raised none.
    expect(seen).toEqual(["onScrivaDocumentCreated"]);
    expect(JSON.parse(localStorage.getItem(RULES_KEY)!)[0].lastRunAt).toBe(1_000);
  });
});
