// Overlays that the frame's global keys open: the global search and the two quick captures.
// The pages that draw them read this store.
import { create } from "zustand";

export type Overlay = "globalSearch" | "actionCapture" | "noteCapture";

interface OverlayState {
  open: Overlay | null;
  show(overlay: Overlay): void;
  close(): void;
}

export const useOverlays = create<OverlayState>((set) => ({
  open: null,
  show: (overlay) => set({ open: overlay }),
  close: () => set({ open: null }),
}));
