// The action plans' dialogs: a titled form over a dimmed page; Enter submits, Escape cancels.
import { useEffect, type ReactNode } from "react";

export function ModalForm({
  title,
  onSubmit,
  onCancel,
  children,
  atTop = false,
}: {
  title: string;
  onSubmit(): void;
  onCancel(): void;
  children: ReactNode;
  atTop?: boolean;
}) {
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape" || event.defaultPrevented) return;
      event.preventDefault();
      onCancel();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [onCancel]);
  return (
    <div className={`fixed inset-0 z-40 flex justify-center bg-black/30 ${atTop ? "items-start pt-24" : "items-center"}`}>
      <div role="dialog" aria-modal="true" aria-label={title} className="w-[28rem] rounded-lg bg-panel p-5 shadow-lg">
        <h2 className="mb-3 text-lg font-semibold">{title}</h2>
        <form
          className="flex flex-col gap-3"
          onSubmit={(event) => {
            event.preventDefault();
            onSubmit();
          }}
        >
          {children}
        </form>
      </div>
    </div>
  );
}
