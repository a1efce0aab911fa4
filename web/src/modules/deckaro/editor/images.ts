// Pictures placed on a slide from a file: checked, read inline and fitted to the slide.
import { newId } from "../model/ids";
import type { DeckSize, ImageElement } from "../model/types";

export const IMAGE_TYPES = ["image/png", "image/jpeg", "image/gif", "image/webp", "image/svg+xml"] as const;
export const IMAGE_MAX_BYTES = 8 * 1024 * 1024;

export type ImageProblem = "unsupported" | "tooLarge";

export function imageProblem(file: { type: string; size: number }): ImageProblem | null {
  if (!(IMAGE_TYPES as readonly string[]).includes(file.type)) return "unsupported";
  return file.size > IMAGE_MAX_BYTES ? "tooLarge" : null;
}

/** The picture centred, scaled down (never up) to fit 60 % of the slide; 320 x 240 when it reports no size. */
export function placeImage(src: string, alt: string, natural: { w: number; h: number } | null, slide: DeckSize, layerId: string): ImageElement {
  const known = natural && natural.w > 0 && natural.h > 0 ? natural : { w: 320, h: 240 };
  const factor = Math.min(1, (0.6 * slide.w) / known.w, (0.6 * slide.h) / known.h);
  const w = Math.round(known.w * factor), h = Math.round(known.h * factor);
  return { id: newId("e"), layerId, kind: "image", x: Math.round((slide.w - w) / 2), y: Math.round((slide.h - h) / 2), w, h, src, fit: "contain", alt: alt.slice(0, 300) };
}

export function readDataUrl(file: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(reader.error ?? new Error("read failed"));
    reader.readAsDataURL(file);
  });
}

export function naturalSize(src: string): Promise<{ w: number; h: number } | null> {
  return new Promise((resolve) => {
    const img = new Image();
    img.onload = () => resolve({ w: img.naturalWidth, h: img.naturalHeight });
    img.onerror = () => resolve(null);
    img.src = src;
  });
}

/** The image element for a file, or the problem that keeps it out. */
export async function imageFromFile(file: File, slide: DeckSize, layerId: string): Promise<ImageElement | ImageProblem> {
  const problem = imageProblem(file);
  if (problem) return problem;
  const src = await readDataUrl(file);
  return placeImage(src, file.name, await naturalSize(src), slide, layerId);
}
