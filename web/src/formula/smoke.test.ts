import { expect, test } from "vitest";
import { evalOne, makeWorkbook } from "./test-support";
test("smoke", () => {
  expect(evalOne("=1+2*3")).toBe(7);
  expect(evalOne("=2^3^2")).toBe(64);
  expect(evalOne("=-2^2")).toBe(4);
  expect(evalOne("=ROUND(-2.5)")).toBe(-2);
  const wb = makeWorkbook({ S: { A1: "10 ± 0.5", B1: "=A1*2", C1: "=A1+A1" } });
  expect(wb.shown("s1", "B1")).toBe("20.0 ± 1.0");
  expect(wb.shown("s1", "C1")).toBe("20.00 ± 0.71");
});
