import { describe, expect, it } from "vitest";
import type { TFunction } from "i18next";
import { modifiedWhen } from "./modifiedDate";

const t = ((key: string, o?: Record<string, unknown>) => `${key}${o ? JSON.stringify(o) : ""}`) as unknown as TFunction;
const now = new Date(2026, 4, 20, 15, 0).getTime();

describe("the modified date of a card", () => {
  it.each([
    [new Date(2026, 4, 20, 9, 5).getTime(), 'list.today{"time":"09:05"}'],
    [new Date(2026, 4, 19, 23, 59).getTime(), "list.yesterday"],
    [new Date(2026, 4, 18, 1, 0).getTime(), 'list.daysAgo{"count":2}'],
    [new Date(2026, 4, 13, 1, 0).getTime(), 'list.daysAgo{"count":7}'],
    [new Date(2026, 4, 12, 1, 0).getTime(), "12 mai 2026"],
  ])("%s reads %s", (at, expected) => expect(modifiedWhen(at, now, t, "fr")).toBe(expected));
});
