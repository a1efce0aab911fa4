// The tags and sources of the actions a list shows, and the tags in use: one tag call per
// action in parallel and one source call for all of them. A failed lookup leaves the rows
// without tags or sources.
import { useEffect, useState } from "react";
import { listAllTags, listSourcesForActions, listTagsForAction, type Action, type ActionSource } from "./api";

export interface ActionDetails {
  readonly tags: ReadonlyMap<string, readonly string[]>;
  readonly sources: Readonly<Record<string, readonly ActionSource[]>>;
  readonly knownTags: readonly string[];
}

export function useActionDetails(actions: readonly Action[]): ActionDetails {
  const [tags, setTags] = useState<ReadonlyMap<string, readonly string[]>>(new Map());
  const [sources, setSources] = useState<Readonly<Record<string, readonly ActionSource[]>>>({});
  const [knownTags, setKnownTags] = useState<readonly string[]>([]);
  useEffect(() => {
    let current = true;
    const ids = actions.map((a) => a.id);
    void Promise.all(ids.map((id) => listTagsForAction(id).then((list): [string, readonly string[]] => [id, list], (): [string, readonly string[]] => [id, []]))).then(
      (pairs) => current && setTags(new Map(pairs)),
    );
    if (ids.length === 0) setSources({});
    else listSourcesForActions(ids).then((map) => current && setSources(map), () => current && setSources({}));
    listAllTags().then((all) => current && setKnownTags(all), () => current && setKnownTags([]));
    return () => {
      current = false;
    };
  }, [actions]);
  return { tags, sources, knownTags };
}
