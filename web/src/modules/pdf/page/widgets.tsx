// Small controls of the PDF page: an icon button with its label as tooltip, and a button that
// opens the web view's file input.
import { useRef, type ReactNode } from "react";

export function IconButton({ label, icon, onClick, disabled, pressed, testId }: { label: string; icon: ReactNode; onClick(): void; disabled?: boolean; pressed?: boolean; testId?: string }) {
  return (
    <button
      type="button"
      title={label}
      aria-label={label}
      aria-pressed={pressed}
      disabled={disabled}
      data-testid={testId}
      onClick={onClick}
      className={`rounded p-1.5 hover:bg-line/50 disabled:opacity-40 ${pressed ? "bg-accent/20 text-accent" : ""}`}
    >
      {icon}
    </button>
  );
}

export function FileButton({ label, accept, multiple = true, disabled, onFiles, testId, className = "rounded px-2 py-1 text-left hover:bg-line/40" }: { label: ReactNode; accept: string; multiple?: boolean; disabled?: boolean; onFiles(files: File[]): void; testId?: string; className?: string }) {
  const input = useRef<HTMLInputElement>(null);
  return (
    <>
      <button type="button" className={className} disabled={disabled} onClick={() => input.current?.click()}>
        {label}
      </button>
      <input
        ref={input}
        type="file"
        hidden
        accept={accept}
        multiple={multiple}
        data-testid={testId}
        onChange={(event) => {
          const files = Array.from(event.currentTarget.files ?? []);
          event.currentTarget.value = "";
          onFiles(files);
        }}
      />
    </>
  );
}
