import { describe, expect, it } from "vitest";
import type { DeckSnapshot } from "../api";
import { makeDeckSnapshot } from "../../../test/factory";
import { describeSnapshots } from "./deckVersions";

let at = 0;
const snap = (kind: DeckSnapshot["kind"], deck: object | string) =>
  makeDeckSnapshot({ id: `v${++at}`, snapshot_at: at * 1000, kind, deck_json: typeof deck === "string" ? deck : JSON.stringify(deck) });
const deck = (slides: object[], theme = "clair") => ({ version: 1, theme: { id: theme }, slides });

describe("describeSnapshots", () => {
  it("counts a slide whose image reference changed as one changed slide", () => {
    const rows = describeSnapshots([snap("auto", deck([{ id: "a", img: "r1" }, { id: "b" }])), snap("auto", deck([{ id: "a", img: "r2" }, { id: "b" }]))]);
    expect(rows.map((r) => r.changes)).toEqual([null, { changed: 1, added: 0, removed: 0, frame: false }]);
  });

  it("compares across a variant with the previous non-variant version", () => {
    const rows = describeSnapshots([snap("manual", deck([{ id: "a" }])), snap("variant", deck([])), snap("manual", deck([{ id: "a" }, { id: "b" }, { id: "c" }], "encre"))]);
    expect(rows[1].changes).toBeNull();
    expect(rows[2].changes).toEqual({ changed: 0, added: 2, removed: 0, frame: true });
  });

  it("matches slides without ids by position and treats unreadable text as no slides", () => {
    const rows = describeSnapshots([snap("auto", deck([{ t: 1 }, { t: 2 }])), snap("auto", deck([{ t: 0 }, { t: 1 }, { t: 2 }])), snap("auto", "{broken")]);
    expect(rows[1].changes).toEqual({ changed: 2, added: 1, removed: 0, frame: false });
    expect(rows[2].changes).toMatchObject({ removed: 3, added: 0 });
  });
});
