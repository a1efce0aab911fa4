// The automatic run of the mention indexer: one second after the open document or the
// entity list last changed, the mentions are computed and sent when they differ (entity and
// positions) from what this page last sent.
import { useEffect, useRef } from "react";
import type { Node as ProseNode } from "prosemirror-model";
import { reindexMentions, type Entity } from "../bible/api";
import { indexMentions, mentionsKey } from "./indexMentions";

export const DEBOUNCE_MS = 1000;

export interface AutoReindexProps {
  readonly documentId: string | null;
  /** The editor's current document; serialised only when the timer fires. */
  readonly doc: ProseNode | null;
  /** null while no list could be loaded: nothing is sent then. */
  readonly entities: readonly Entity[] | null;
  readonly debounceMs?: number;
}

export function useMentionAutoReindex({ documentId, doc, entities, debounceMs = DEBOUNCE_MS }: AutoReindexProps): void {
  const lastSent = useRef("");
  useEffect(() => {
    if (documentId === null || doc === null) {
      lastSent.current = "";
      return;
    }
    if (entities === null) return;
    const timer = window.setTimeout(() => {
      const mentions = indexMentions(JSON.stringify(doc.toJSON()), entities);
      const key = mentionsKey(mentions);
      if (key === lastSent.current) return;
      lastSent.current = key;
      // The stored list follows the text; a failure leaves the old list until the next change.
      reindexMentions(documentId, mentions).catch(() => undefined);
    }, debounceMs);
    return () => window.clearTimeout(timer);
  }, [documentId, doc, entities, debounceMs]);
}
