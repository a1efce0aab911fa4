// The graph of the whole collection: every link between live notes, and on request the notes
// that share a tag. Large collections show their most linked notes.
import { useEffect, useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { CheckField } from "../../../ui/controls";
import { collectionEdges, forceLayout, mostLinked } from "../graph";
import { loadLinks, openNote, useNotella } from "../store";
import { GraphSvg } from "./GraphSvg";

export const GRAPH_NOTES = 300;
const SIZE = 640;

export function CollectionGraph() {
  const { t } = useTranslation("notella");
  const notes = useNotella((s) => s.notes);
  const links = useNotella((s) => s.links);
  const tags = useNotella((s) => s.noteTags);
  const [sharedTags, setSharedTags] = useState(false);

  useEffect(() => {
    void loadLinks();
  }, []);

  const graph = useMemo(() => {
    if (notes === null || links === null) return null;
    const shown = mostLinked(notes, links, GRAPH_NOTES);
    const edges = collectionEdges(new Set(shown.map((note) => note.id)), links, tags, sharedTags);
    return { nodes: forceLayout(shown, edges, SIZE), edges, total: notes.length };
  }, [notes, links, tags, sharedTags]);

  return (
    <div className="flex min-h-0 min-w-0 flex-1 flex-col gap-3 overflow-y-auto p-6" data-testid="collection-graph-view">
      <div className="flex items-center justify-between gap-4">
        <h2 className="text-xl font-semibold">{t("graph.heading")}</h2>
        <CheckField checked={sharedTags} onChange={setSharedTags}>
          {t("graph.sharedTags")}
        </CheckField>
      </div>
      {graph === null ? (
        <p className="text-muted">{t("common:loading.default")}</p>
      ) : graph.nodes.length === 0 ? (
        <p className="text-muted">{t("list.empty")}</p>
      ) : (
        <>
          {graph.total > graph.nodes.length && <p className="text-xs text-muted">{t("graph.capped", { shown: graph.nodes.length, total: graph.total })}</p>}
          <div className="mx-auto w-full max-w-3xl rounded-xl border border-line bg-panel p-2">
            <GraphSvg graph={graph} size={SIZE} label={t("graph.heading")} testId="collection-graph" onOpen={(id) => void openNote(id)} />
          </div>
        </>
      )}
    </div>
  );
}
