// Where a page shows one of its artefacts (an open document, a workbook, an event), what the
// other modules offer beside it, as their declarations give it: the page names the artefact
// and needs to know none of them.
import { Suspense } from "react";
import { modules, type ArtefactProps } from "./moduleContract";

export function ArtefactExtras(props: ArtefactProps) {
  return (
    <Suspense fallback={null}>
      {modules().map(({ route, artefactExtra: Extra }) => (Extra ? <Extra key={route} {...props} /> : null))}
    </Suspense>
  );
}
