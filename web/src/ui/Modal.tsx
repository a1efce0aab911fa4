// A titled box over a dimmed page, for the dialogs of several modules. Escape and a click
// outside close it only when `onDismiss` is given, so a running request or a dialog that must
// be answered can't be dismissed.
import { useEffect, type ReactNode } from "react";

export function Modal({ title, description, onDismiss, children, danger = false, wide = false }: { title: ReactNode; description?: ReactNode; onDismiss?: () => void; children: ReactNode; danger?: boolean; wide?: boolean }) {
  useEffect(() => {
    if (!onDismiss) return;
    const onKey = (event: KeyboardEvent) => event.key === "Escape" && onDismiss();
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [onDismiss]);
  return (
    <div className="fixed inset-0 z-40 flex items-center justify-center bg-black/30" data-explorer-dialog onMouseDown={(event) => event.target === event.currentTarget && onDismiss?.()}>
      <div role="dialog" aria-modal="true" className={`flex ${wide ? "w-[48rem]" : "w-[30rem]"} max-w-[90vw] flex-col gap-3 rounded-lg bg-panel p-5 text-ink shadow-lg`}>
        <h2 className={`flex items-center gap-2 text-lg font-semibold ${danger ? "text-danger" : ""}`}>{title}</h2>
        {description && <p className="text-sm text-muted">{description}</p>}
        {children}
      </div>
    </div>
  );
}

/** True while a dialog is shown (the page's own or another module's link picker): the page's keys then leave the keyboard alone. */
export const dialogOpen = () => document.querySelector('[data-explorer-dialog], [role="dialog"]') !== null;
