// The look shared by the side panel's controls.
export const field = "rounded border border-line bg-panel px-1 text-sm aria-pressed:bg-page aria-pressed:text-accent";
export const section = "flex flex-col gap-1 border-t border-line pt-2 text-sm";
export const COLOR_CHOICES = ["@accent", "@accent2", "@surface", "@text", "@muted", "@background"] as const;
