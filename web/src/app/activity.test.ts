import { beforeEach, describe, expect, it } from "vitest";
import { anchorFor, useActivity, type Activity } from "./activity";

const doc: Activity = { module: "scriva", sourceType: "scriva_doc", sourceId: "d1", label: "Rapport", deepLink: "d1" };

describe("the current activity", () => {
  beforeEach(() => useActivity.setState({ current: null }));

  it("is cleared only by its own module", () => {
    useActivity.getState().report(doc);
    useActivity.getState().clear("notella");
    expect(useActivity.getState().current).toEqual(doc);
    useActivity.getState().clear("scriva");
    expect(useActivity.getState().current).toBeNull();
  });

  it("anchors a capture only on its module's page", () => {
    expect(anchorFor(doc, "scriva")).toEqual(doc);
    expect(anchorFor(doc, "home")).toBeNull();
    expect(anchorFor(null, "scriva")).toBeNull();
  });
});
