// The box where a text or a comment is typed: Ctrl or Cmd+Enter, Escape or leaving it validates.
import { useEffect, useRef } from "react";

export interface Editing {
  readonly kind: "text" | "comment";
  readonly x: number;
  readonly y: number;
  readonly text: string;
  /** Set when an existing addition is edited. */
  readonly id?: string;
}

export function TextEditor({ editing, scale, onDone, placeholder }: { editing: Editing; scale: number; onDone(text: string): void; placeholder: string }) {
  const box = useRef<HTMLTextAreaElement>(null);
  const done = useRef(false);
  const finish = () => {
    if (done.current) return;
    done.current = true;
    onDone(box.current?.value ?? "");
  };
  useEffect(() => box.current?.focus(), []);
  return (
    <textarea
      ref={box}
      data-testid="pdf-text-editor"
      defaultValue={editing.text}
      placeholder={placeholder}
      maxLength={20000}
      className="absolute z-10 min-h-12 min-w-48 rounded border border-accent bg-white p-1 text-sm text-black shadow"
      style={{ left: editing.x * scale, top: editing.y * scale }}
      onBlur={finish}
      onPointerDown={(event) => event.stopPropagation()}
      onKeyDown={(event) => {
        if (event.key === "Escape" || (event.key === "Enter" && (event.ctrlKey || event.metaKey))) {
          event.preventDefault();
          finish();
        }
      }}
    />
  );
}
