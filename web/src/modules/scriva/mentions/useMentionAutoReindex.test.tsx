// @vitest-environment jsdom
import { act, useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { renderScreen } from "../../../test/renderScreen";
import type { Entity } from "../bible/api";
import { documentSchema as schema } from "../editor/schema";
import { useMentionAutoReindex, type AutoReindexProps } from "./useMentionAutoReindex";

const transport = vi.hoisted(() => ({ invoke: vi.fn(async (_name: string, _args?: unknown) => [] as unknown), listen: vi.fn(() => () => undefined) }));
vi.mock("../../../ipc/transport", () => transport);

const jean: Entity = { id: "j", document_id: null, type: "character", name: "Jean", description: null, properties_json: null, color_id: null, color_hex: null, created_at: 0, updated_at: 0, deleted_at: null };
const docWith = (text: string) => schema.nodes.doc.create(null, [schema.nodes.paragraph.create(null, text ? [schema.text(text)] : [])]);

let setProps: (props: AutoReindexProps) => void = () => undefined;
function Probe({ initial }: { initial: AutoReindexProps }) {
  const [props, set] = useState(initial);
  setProps = set;
  useMentionAutoReindex(props);
  return null;
}

const sent = () =>
  transport.invoke.mock.calls
    .filter(([name]) => name === "cmd_scriva_reindex_mentions")
    .map(([, args]) => (args as { mentions: { position_from: number }[] }).mentions.map((m) => m.position_from));

async function change(props: AutoReindexProps) {
  await act(async () => setProps(props));
  await act(async () => void vi.advanceTimersByTime(1000));
}

afterEach(() => {
  vi.useRealTimers();
  vi.clearAllMocks();
});

describe("the automatic reindex", () => {
  it("sends a list once, again only when a mention moves, and nothing while no entity list could be loaded", async () => {
    await renderScreen(<Probe initial={{ documentId: null, doc: null, entities: null }} />);
    vi.useFakeTimers();
    await act(async () => setProps({ documentId: "d", doc: docWith("Jean"), entities: null }));
    await act(async () => void vi.advanceTimersByTime(1000));
    expect(sent()).toEqual([]);

    await change({ documentId: "d", doc: docWith("Jean"), entities: [jean] });
    await change({ documentId: "d", doc: docWith("Jean !"), entities: [jean] });
    await change({ documentId: "d", doc: docWith("Ah Jean !"), entities: [jean] });
    expect(sent()).toEqual([[1], [4]]);

    // A failed reload keeps no list at all: the stored mentions are not wiped.
    await change({ documentId: "d", doc: docWith("Ah Jean !"), entities: null });
    await change({ documentId: "d", doc: docWith("Ah"), entities: null });
    expect(sent()).toEqual([[1], [4]]);
    // A list that truly names nothing any more is sent, empty.
    await change({ documentId: "d", doc: docWith("Ah"), entities: [jean] });
    expect(sent()).toEqual([[1], [4], []]);
  });
});
