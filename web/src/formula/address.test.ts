// Cell addresses as texts: what reads as a cell of the sheet and what does not.
import { expect, test } from "vitest";
import { addressOf, parseAddress } from "./address";

test.each([
  ["A1", { row: 0, col: 0 }],
  ["$b$7", { row: 6, col: 1 }],
  ["aa10", { row: 9, col: 26 }],
  ["XFD1048576", { row: 1_048_575, col: 16_383 }],
  ["XFE1", null],
  ["A1048577", null],
  ["A0", null],
  ["AAAA1", null],
  ["A12345678", null],
  ["$$A1", null],
  ["A$$1", null],
  ["A1 ", null],
  [" A1", null],
  ["1A", null],
  ["A", null],
  ["", null],
])("%s", (text, point) => {
  expect(parseAddress(text)).toEqual(point);
  if (point) expect(parseAddress(addressOf(point.row, point.col))).toEqual(point);
});
