// Where the slide sits in the editing area: laid out at 960 × 540 pixels, then scaled by
// `zoom` and moved by (x, y). Zoom stays within 25 % and 400 %.
export interface EditorView {
  readonly zoom: number;
  readonly x: number;
  readonly y: number;
}

export const SLIDE_PX_W = 960;
export const SLIDE_PX_H = 540;
const MARGIN = 48;

export const clampZoom = (zoom: number) => Math.min(4, Math.max(0.25, zoom));

/** The view that fits the slide in an area of this size, centred. */
export function fitView(areaWidth: number, areaHeight: number): EditorView {
  const zoom = clampZoom(Math.min((areaWidth - MARGIN) / SLIDE_PX_W, (areaHeight - MARGIN) / SLIDE_PX_H));
  return centred(zoom, areaWidth, areaHeight);
}

export const centred = (zoom: number, areaWidth: number, areaHeight: number): EditorView => ({
  zoom,
  x: (areaWidth - SLIDE_PX_W * zoom) / 2,
  y: (areaHeight - SLIDE_PX_H * zoom) / 2,
});

/** Zooms by `factor` keeping the area point (px, py) over the same point of the slide. */
export function zoomAbout(view: EditorView, factor: number, px: number, py: number): EditorView {
  const zoom = clampZoom(view.zoom * factor);
  const k = zoom / view.zoom;
  return { zoom, x: px - (px - view.x) * k, y: py - (py - view.y) * k };
}

/** The wheel's zoom factor for a wheel movement. */
export const wheelZoomFactor = (deltaY: number) => Math.exp(-0.0015 * deltaY);

/** Handles keep about the same size on screen whatever the zoom. */
export const handleScale = (zoom: number) => Math.min(3, Math.max(0.4, 1 / zoom));
