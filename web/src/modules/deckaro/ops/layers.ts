// Operations on the deck's layers; the first layer is drawn at the back.
import { newId } from "../model/ids";
import type { DeckDocument, DeckLayer } from "../model/types";

const layerName = (name: string) => name.trim().slice(0, 40) || "Calque";

export function addLayer(deck: DeckDocument, name: string, shared: boolean): { deck: DeckDocument; layer: DeckLayer } {
  const layer: DeckLayer = { id: newId("l"), name: layerName(name), visible: true, locked: false, shared, print: true };
  return { deck: { ...deck, layers: [...deck.layers, layer] }, layer };
}

export function updateLayer(deck: DeckDocument, layerId: string, fields: Partial<Pick<DeckLayer, "name" | "visible" | "locked" | "print">>): DeckDocument {
  const named = fields.name === undefined ? fields : { ...fields, name: layerName(fields.name) };
  return { ...deck, layers: deck.layers.map((l) => (l.id === layerId ? { ...l, ...named } : l)) };
}

/** +1 brings the layer one step to the front, -1 one step to the back. */
export function moveLayer(deck: DeckDocument, layerId: string, delta: number): DeckDocument {
  const at = deck.layers.findIndex((l) => l.id === layerId);
  const to = Math.min(deck.layers.length - 1, Math.max(0, at + delta));
  if (at < 0 || to === at) return deck;
  const layers = deck.layers.filter((l) => l.id !== layerId);
  layers.splice(to, 0, deck.layers[at]);
  return { ...deck, layers };
}

export function deleteLayer(deck: DeckDocument, layerId: string): DeckDocument {
  const layer = deck.layers.find((l) => l.id === layerId);
  if (!layer) return deck;
  if (!layer.shared && deck.layers.filter((l) => !l.shared).length <= 1) return deck;
  return {
    ...deck,
    layers: deck.layers.filter((l) => l.id !== layerId),
    shared: deck.shared.filter((e) => e.layerId !== layerId),
    slides: deck.slides.map((s) => {
      const hidden = s.hiddenLayers?.filter((id) => id !== layerId);
      const { hiddenLayers: _old, ...rest } = s;
      return { ...rest, elements: s.elements.filter((e) => e.layerId !== layerId), ...(hidden?.length ? { hiddenLayers: hidden } : {}) };
    }),
  };
}

export const countLayerElements = (deck: DeckDocument, layerId: string) =>
  deck.shared.filter((e) => e.layerId === layerId).length + deck.slides.reduce((n, s) => n + s.elements.filter((e) => e.layerId === layerId).length, 0);

export function toggleLayerOnSlide(deck: DeckDocument, slideId: string, layerId: string): DeckDocument {
  return {
    ...deck,
    slides: deck.slides.map((s) => {
      if (s.id !== slideId) return s;
      const hidden = s.hiddenLayers ?? [];
      const next = hidden.includes(layerId) ? hidden.filter((id) => id !== layerId) : [...hidden, layerId];
      const { hiddenLayers: _old, ...rest } = s;
      return next.length ? { ...rest, hiddenLayers: next } : rest;
    }),
  };
}
