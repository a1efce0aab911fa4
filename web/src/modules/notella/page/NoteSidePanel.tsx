// Around the open note: the notes that link to it, each with the passage holding the link,
// and its neighbourhood of one and two link steps, drawn as a graph to click through.
import { memo, useMemo } from "react";
import { useTranslation } from "react-i18next";
import type { Backlink, Note } from "../api";
import { neighbourhoodGraph } from "../graph";
import { openNote, useNotella } from "../store";
import { GraphSvg } from "./GraphSvg";

export const NoteSidePanel = memo(function NoteSidePanel({ note }: { note: Note }) {
  const { t } = useTranslation("notella");
  const details = useNotella((s) => s.details);
  const links = useNotella((s) => s.links);
  const graph = useMemo(() => (details ? neighbourhoodGraph({ id: note.id, title: note.title }, details.neighbours, links) : null), [details, links, note.id, note.title]);
  return (
    <aside className="flex w-80 shrink-0 flex-col gap-4 overflow-y-auto border-l border-line p-4" data-testid="notella-side">
      <section aria-label={t("backlinks.heading")} className="flex flex-col gap-2" data-testid="backlinks">
        <h2 className="text-sm font-semibold">{t("backlinks.heading")}</h2>
        {details === null ? (
          <p className="text-xs text-muted">{t("common:loading.default")}</p>
        ) : details.backlinks.length === 0 ? (
          <p className="text-xs text-muted">{t("backlinks.none")}</p>
        ) : (
          <ul className="flex flex-col gap-2">
            {details.backlinks.map((backlink) => (
              <BacklinkEntry key={backlink.link_id} backlink={backlink} />
            ))}
          </ul>
        )}
      </section>
      <section aria-label={t("neighbours.heading")} className="flex flex-col gap-2" data-testid="neighbourhood">
        <h2 className="text-sm font-semibold">{t("neighbours.heading")}</h2>
        {graph === null ? (
          <p className="text-xs text-muted">{t("common:loading.default")}</p>
        ) : graph.nodes.length === 1 ? (
          <p className="text-xs text-muted">{t("neighbours.none")}</p>
        ) : (
          <GraphSvg graph={graph} size={220} label={t("neighbours.heading")} testId="neighbourhood-graph" onOpen={(id) => id !== note.id && void openNote(id)} />
        )}
      </section>
    </aside>
  );
});

/** The passage of a backlink with the link itself set off. */
const BacklinkEntry = memo(function BacklinkEntry({ backlink }: { backlink: Backlink }) {
  const context = backlink.context ?? "";
  const at = context.indexOf("[[");
  const end = at < 0 ? -1 : context.indexOf("]]", at);
  return (
    <li className="flex flex-col gap-0.5 rounded-md border border-line p-2" data-testid="backlink">
      <button type="button" className="truncate text-left text-sm font-medium text-accent" onClick={() => void openNote(backlink.source_note_id)}>
        {backlink.source_title}
      </button>
      <p className="text-xs break-words text-muted">
        {end < 0 ? (
          context
        ) : (
          <>
            {context.slice(0, at)}
            <mark className="rounded bg-accent/20 px-0.5 text-ink">{context.slice(at, end + 2)}</mark>
            {context.slice(end + 2)}
          </>
        )}
      </p>
    </li>
  );
});
