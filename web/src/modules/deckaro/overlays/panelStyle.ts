// The look of the overlay panel's buttons.
export const PANEL_BUTTON = "rounded border border-line px-2 py-1 text-sm disabled:opacity-40";
