// A running presentation over the editor: the full-screen show or the presenter's desk.
import type { DeckDocument } from "../model/types";
import { FullScreenShow } from "./FullScreenShow";
import { PresenterDesk } from "./PresenterDesk";

export interface Presentation {
  readonly deck: DeckDocument;
  readonly startId: string;
  readonly how: "show" | "desk";
}

export function PresentationLayer({ presentation, onEnd }: { presentation: Presentation; onEnd(): void }) {
  const { deck, startId, how } = presentation;
  return how === "show" ? <FullScreenShow deck={deck} startId={startId} onEnd={onEnd} /> : <PresenterDesk deck={deck} startId={startId} onEnd={onEnd} />;
}
