// Date functions: UTC day numbers from 1970-01-01, calendar overflow, ISO weeks.
import { describe, expect, test } from "vitest";
import { dayNumber } from "../text-forms";
import { errorOf, evalIn, evalOne } from "../test-support";

const day = (y: number, m: number, d: number) => dayNumber(y, m, d)!;

describe("date functions", () => {
  test.each([
    ["=DATE(1970;1;2)", 1],
    ["=DATE(2023;13;1)", day(2024, 1, 1)],
    ["=DATE(2024;3;0)", day(2024, 2, 29)],
    ["=EDATE(DATE(2023;1;31);1)", day(2023, 3, 3)],
    ["=EDATE(DATE(2024;1;31);1)", day(2024, 3, 2)],
    ["=EDATE(\"2023-03-31\";-1)", day(2023, 3, 3)],
    ["=EOMONTH(DATE(2023;1;31);1)", day(2023, 2, 28)],
    ["=EOMONTH(DATE(2024;1;15);0)", day(2024, 1, 31)],
    ["=WEEKNUM(DATE(2021;1;3))", 53],
    ["=WEEKNUM(DATE(2021;1;4);1)", 1],
    ["=WEEKNUM(DATE(2026;12;31);2)", 53],
    ["=ISOWEEKNUM(DATE(2019;12;30))", 1],
    ["=WEEKDAY(DATE(2026;3;15))", 1],
    ["=WEEKDAY(DATE(2026;3;15);2)", 7],
    ["=WEEKDAY(DATE(2026;3;15);3)", 6],
    ["=WEEKDAY(DATE(2026;3;15);16)", 2],
    ['=DATEDIF("2023-01-31";"2023-02-01";"M")', 1],
    ['=DATEDIF("2020-02-29";"2021-02-28";"Y")', 0],
    ['=DATEDIF("2020-01-01";"2020-03-01";"D")', 60],
    ['=YEAR("2026-03-15")+MONTH("2026-03-15")/100', 2026.03],
    ['=HOUR("2026-03-15 14:30:15")*10000+MINUTE("14:30:15")*100+SECOND("14:30:15")', 143015],
    ["=TIME(12;30;0)", 0.5208333333333334],
    ['=DATEVALUE("2026-03-15")', day(2026, 3, 15)],
    ['=TIMEVALUE("2026-03-15 06:00")', 0.25],
    ["=DAYS(DATE(2026;3;15);DATE(2026;1;1))", 73],
    ["=DAYS360(DATE(2026;1;31);DATE(2026;3;31))", 60],
    ["=NETWORKDAYS(DATE(2026;3;2);DATE(2026;3;15))", 10],
    ["=NETWORKDAYS(DATE(2026;3;2);DATE(2026;3;15);DATE(2026;3;4))", 9],
    ["=NETWORKDAYS.INTL(DATE(2026;3;2);DATE(2026;3;15);11)", 12],
    ["=WORKDAY(DATE(2026;3;13);1)", day(2026, 3, 16)],
    ['=WORKDAY.INTL(DATE(2026;3;13);1;"0000011")', day(2026, 3, 16)],
    ["=WORKDAY(DATE(2026;3;16);-1)", day(2026, 3, 13)],
    ["=YEARFRAC(DATE(2026;1;1);DATE(2026;7;1);3)", 181 / 365],
    // Week-long jumps over a large count, holidays on working days owed back, weekend ones not.
    ["=WORKDAY(DATE(2026;3;2);5000000)-DATE(2026;3;2)", 7_000_000],
    ["=WORKDAY(DATE(2026;3;2);5000000;VSTACK(\"2026-03-04\";\"2026-03-07\"))-DATE(2026;3;2)", 7_000_001],
    ["=WORKDAY(DATE(2026;3;2);-5000000;DATE(2026;2;27))-DATE(2026;3;2)", -7_000_003],
    ["=NETWORKDAYS(DATE(2026;3;2);DATE(2026;3;2)+6999999)", 5_000_000],
    ["=NETWORKDAYS(DATE(2026;3;2)+6999999;DATE(2026;3;2);DATE(2026;3;4))", -4_999_999],
    ['=NETWORKDAYS.INTL(DATE(2026;3;2);DATE(2026;3;2)+6999999;"0000001";DATE(2026;3;7))', 5_999_999],
  ])("%s", (formula, expected) => {
    expect(evalOne(formula)).toBeCloseTo(expected, 12);
  });

  test("TODAY and NOW read the clock in UTC", () => {
    const clock = () => Date.UTC(2026, 2, 15, 18, 0, 0);
    expect(evalIn({}, "=TODAY()", clock)).toBe(day(2026, 3, 15));
    expect(evalIn({}, "=NOW()", clock)).toBe(day(2026, 3, 15) + 0.75);
  });

  test.each([
    ['=DATEDIF("2020-01-01";"2021-01-01";"W")', "#NUM!", "DATEDIF unit must be D/M/Y"],
    ["=WEEKDAY(1;4)", "#NUM!", "WEEKDAY return_type must be 1, 2, 3 or 11-17"],
    ['=YEAR("2023-02-30")', "#VALUE!", 'YEAR: "2023-02-30" is not a date'],
    ['=DATEVALUE("15/03/2026")', "#VALUE!", "DATEVALUE cannot parse"],
    ["=DATE(300000;1;1)", "#NUM!", "DATE: date out of range"],
    ["=YEAR(1E12)", "#NUM!", "YEAR: date out of range"],
    ["=EDATE(1E8;1)", "#NUM!", "EDATE: date out of range"],
    ["=EOMONTH(-1E8;-1)", "#NUM!", "EOMONTH: date out of range"],
    ["=WORKDAY(0;1E12)", "#NUM!", "WORKDAY: date out of range"],
  ])("%s fails", (formula, code, detail) => {
    expect(errorOf(evalOne(formula))).toEqual({ kind: "error", code, detail });
  });
});
