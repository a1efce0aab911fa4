// The decorations each document master draws under every slide, as stored overlay shapes.
import type { MasterId } from "../api";

const bar = (id: string, x: number, y: number, width: number, height: number, fill: string, rotation?: number) => ({
  id,
  type: "rect",
  x,
  y,
  width,
  height,
  fillColor: fill,
  strokeColor: fill,
  strokeWidth: 0,
  ...(rotation !== undefined && { rotation }),
});

export const MASTER_DECORATIONS: Readonly<Record<MasterId, readonly object[]>> = {
  blank: [],
  titleBar: [bar("master-titleBar-bar", 0, 0, 100, 7, "1E3A8A"), bar("master-titleBar-accent", 0, 7, 100, 0.9, "F59E0B")],
  footerStrip: [bar("master-footer-accent", 0, 95.2, 100, 0.8, "38BDF8"), bar("master-footer-strip", 0, 96, 100, 4, "1E293B")],
  cornerAccent: [bar("master-corner-band", 82, 3.2, 26, 4.4, "F59E0B", 45), bar("master-corner-band-inner", 88, 1.4, 22, 1.8, "1E3A8A", 45)],
  frame: [
    bar("master-frame-top", 0, 0, 100, 0.5, "1E3A8A"),
    bar("master-frame-bottom", 0, 99.5, 100, 0.5, "1E3A8A"),
    bar("master-frame-left", 0, 0, 0.28125, 100, "1E3A8A"),
    bar("master-frame-right", 99.71875, 0, 0.28125, 100, "1E3A8A"),
  ],
};
