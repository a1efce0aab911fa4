// The catalogue: one entry per library function, signatures read from their compact text, and
// examples that are formulas of the language.
import { describe, expect, test } from "vitest";
import { parseSignature } from "./catalogue";
import { FormulaEngine } from "./engine";
import { isError } from "./values";
import { Workbook, formulaEngine } from "./workbook";

describe("catalogue", () => {
  const engine = formulaEngine();

  test("the catalogue and the registry hold the same names", () => {
    expect(engine.catalogue().map((e) => e.name).sort()).toEqual(engine.listFunctions());
  });

  test("every example is a formula the parser reads and that names known functions", () => {
    for (const entry of engine.catalogue()) {
      expect(entry.helpLevel1.description.length, entry.name).toBeGreaterThan(10);
      for (const example of entry.helpLevel1.examples) {
        const tree = engine.parse(example);
        expect(isError(tree as never) ? `${entry.name}: ${JSON.stringify(tree)}` : "ok").toBe("ok");
        expect(example.toUpperCase()).toContain(`${entry.name}(`);
      }
    }
  });

  test.each([
    ["number,[digits]", 1, 2, [{ name: "number", type: "number" }, { name: "digits", type: "number", optional: true }]],
    ["...values:any", 1, Infinity, [{ name: "values", type: "any" }]],
    ["cond:any,[...rest:any]", 1, Infinity, [{ name: "cond", type: "any" }, { name: "rest", type: "any", optional: true }]],
    ["", 0, 0, []],
  ])("signature %j", (text, min, max, params) => {
    expect(parseSignature("F", text)).toEqual({ params, minArgs: min, maxArgs: max });
  });

  test("an unknown parameter type fails the loading", () => {
    expect(() => parseSignature("FOO", "x:date")).toThrow('catalog-extra: unknown arg type "date" (FOO)');
  });
});

describe("functions added at run time", () => {
  test("a registered function is called, a later registration replaces it, a lazy one gets trees", () => {
    const engine = new FormulaEngine();
    const wb = new Workbook({ engine });
    wb.setSheets([{ id: "s1", name: "S" }]);
    engine.registerFunction({ name: "twice", evaluate: (args) => (args[0] as number) * 2 });
    engine.registerFunction({ name: "first_arg_kind", lazy: true, evaluate: (args) => args[0]!.type });
    expect(wb.evaluate("s1", "=TWICE(21)")).toBe(42);
    expect(wb.evaluate("s1", "=FIRST_ARG_KIND(A1:B2)")).toBe("range");
    engine.registerFunction({ name: "TWICE", evaluate: () => "replaced" });
    expect(wb.evaluate("s1", "=TWICE(21)")).toBe("replaced");
    expect(engine.listFunctions()).toContain("FIRST_ARG_KIND");
  });
});
