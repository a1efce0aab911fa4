// The French names of shape kinds that OpenDocument paths carry, so kinds survive a round trip.
import type { ShapeKind } from "../model/types";

export const FRENCH_SHAPE_NAMES: Readonly<Partial<Record<ShapeKind, string>>> = {
  triangle: "Triangle", diamond: "Losange", pentagon: "Pentagone", hexagon: "Hexagone", parallelogram: "Parallélogramme",
  chevron: "Chevron", arrowRight: "Flèche", star: "Étoile", callout: "Bulle", cylinder: "Cylindre",
};

/** The kind named by a path's name ("Losange 3"), or undefined. */
export function shapeOfFrenchName(name: string): ShapeKind | undefined {
  const bare = name.replace(/\s+\d+\s*$/, "").trim().toLowerCase();
  return (Object.entries(FRENCH_SHAPE_NAMES) as [ShapeKind, string][]).find(([, label]) => label.toLowerCase() === bare)?.[0];
}
