import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { buildRule, movedRule, NO_RECURRENCE, parseRule, ruleEndingBefore, type RecurrenceChoice } from "./recurrence";

const savedZone = process.env.TZ;
const zone = (name: string) => (process.env.TZ = name);
afterEach(() => void (process.env.TZ = savedZone));

const weekly = (weekdays: number[], change: Partial<RecurrenceChoice> = {}): RecurrenceChoice => ({ ...NO_RECURRENCE, frequency: "weekly", weekdays, ...change });

describe("the rule written for the back end, which expands in UTC", () => {
  beforeEach(() => zone("Europe/Paris"));

  it.each([
    // Monday 2027-01-04, 10:00 in Paris (09:00 UTC): the same days.
    { name: "weekly Monday and Thursday", choice: weekly([3, 0]), at: [2027, 0, 4, 10], rule: "FREQ=WEEKLY;BYDAY=MO,TH" },
    { name: "every two weeks, 5 times", choice: weekly([0], { interval: 2, end: "count", count: 5 }), at: [2027, 0, 4, 10], rule: "FREQ=WEEKLY;INTERVAL=2;BYDAY=MO;COUNT=5" },
    // 00:30 in Paris is 23:30 UTC the day before: Monday and Thursday are Sunday and Wednesday in UTC.
    { name: "weekly just after midnight", choice: weekly([0, 3]), at: [2027, 0, 4, 0, 30], rule: "FREQ=WEEKLY;BYDAY=WE,SU" },
    { name: "daily until a day, ending at its local midnight", choice: { ...NO_RECURRENCE, frequency: "daily", end: "until", until: "2027-01-31" }, at: [2027, 0, 4, 10], rule: "FREQ=DAILY;UNTIL=20270131T225959Z" },
    { name: "monthly by date", choice: { ...NO_RECURRENCE, frequency: "monthly" }, at: [2027, 0, 15, 10], rule: "FREQ=MONTHLY;BYMONTHDAY=15" },
    { name: "monthly on the third Friday", choice: { ...NO_RECURRENCE, frequency: "monthly", monthly: "weekday" }, at: [2027, 0, 15, 10], rule: "FREQ=MONTHLY;BYDAY=3FR" },
    { name: "monthly on the last Friday (a fifth week)", choice: { ...NO_RECURRENCE, frequency: "monthly", monthly: "weekday" }, at: [2027, 0, 29, 10], rule: "FREQ=MONTHLY;BYDAY=-1FR" },
    { name: "yearly", choice: { ...NO_RECURRENCE, frequency: "yearly", interval: 3 }, at: [2027, 0, 29, 10], rule: "FREQ=YEARLY;INTERVAL=3" },
    { name: "none", choice: NO_RECURRENCE, at: [2027, 0, 29, 10], rule: null },
  ] as { name: string; choice: RecurrenceChoice; at: number[]; rule: string | null }[])("$name", ({ choice, at: parts, rule }) => {
    const at = new Date(...(parts as [number, number, number, number, number?])).getTime();
    expect(buildRule(choice, at, false)).toBe(rule);
    if (rule !== null) expect(parseRule(rule, at, false)).toEqual({ ...choice, until: choice.end === "until" ? choice.until : expect.any(String), weekdays: choice.frequency === "weekly" ? [...choice.weekdays].sort() : expect.any(Array) });
  });

  it("keeps an all-day series on its UTC day, whatever the zone", () => {
    zone("America/New_York");
    const monday = Date.UTC(2027, 0, 4);
    expect(buildRule(weekly([0, 3], { end: "until", until: "2027-02-01" }), monday, true)).toBe("FREQ=WEEKLY;BYDAY=MO,TH;UNTIL=20270201T235959Z");
    expect(parseRule("FREQ=WEEKLY;BYDAY=MO,TH;UNTIL=20270201T235959Z", monday, true)).toMatchObject({ weekdays: [0, 3], until: "2027-02-01" });
  });

  it("shifts weekdays back when reading, in a zone behind UTC", () => {
    zone("America/New_York");
    // Monday 20:00 in New York is Tuesday 01:00 UTC.
    const at = new Date(2027, 0, 4, 20).getTime();
    expect(buildRule(weekly([0, 3]), at, false)).toBe("FREQ=WEEKLY;BYDAY=TU,FR");
    expect(parseRule("FREQ=WEEKLY;BYDAY=TU,FR", at, false)?.weekdays).toEqual([0, 3]);
  });

  it.each(["FREQ=HOURLY", "FREQ=WEEKLY;BYHOUR=9", "FREQ=MONTHLY;BYMONTHDAY=1,15", "FREQ=DAILY;COUNT=2;UNTIL=20270101", "FREQ=WEEKLY;BYDAY=XX", "garbage", ""])(
    "leaves a rule it cannot show to be kept as it is: %s",
    (rule) => expect(parseRule(rule, new Date(2027, 0, 1, 10).getTime(), false)).toBeNull(),
  );
});

describe("rules rewritten by moves and cuts", () => {
  beforeEach(() => zone("Europe/Paris"));

  it("moves chosen weekdays with the series", () => {
    const monday = new Date(2027, 0, 4, 10).getTime();
    const tuesday = new Date(2027, 0, 5, 10).getTime();
    expect(movedRule("FREQ=WEEKLY;BYDAY=MO,TH;COUNT=4", monday, tuesday, false, 1)).toBe("FREQ=WEEKLY;BYDAY=TU,FR;COUNT=4");
    expect(movedRule("FREQ=WEEKLY;BYDAY=SU", monday, monday - 86_400_000, false, -1)).toBe("FREQ=WEEKLY;BYDAY=SA");
    expect(movedRule("FREQ=WEEKLY;BYHOUR=9", monday, tuesday, false, 1)).toBe("FREQ=WEEKLY;BYHOUR=9");
  });

  it("ends a series one second before an occurrence, replacing its end", () => {
    const at = Date.UTC(2027, 0, 14, 9);
    expect(ruleEndingBefore("FREQ=WEEKLY;BYDAY=MO,TH;COUNT=10", at)).toBe("FREQ=WEEKLY;BYDAY=MO,TH;UNTIL=20270114T085959Z");
    expect(ruleEndingBefore("FREQ=DAILY;UNTIL=20280101T000000Z;", at)).toBe("FREQ=DAILY;UNTIL=20270114T085959Z");
  });
});
