// The layer new objects go on when a deck opens or the current layer is deleted.
import type { DeckDocument } from "../model/types";

export function openingLayer(deck: DeckDocument): string {
  const usable = deck.layers.find((l) => !l.shared && !l.locked && l.visible) ?? deck.layers.find((l) => !l.shared) ?? deck.layers[0];
  return usable?.id ?? "contenu";
}
