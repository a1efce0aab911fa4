// A small text field of the side panel, named by its placeholder.
import type { InputHTMLAttributes } from "react";

export function PanelInput({ label, className = "", ...props }: InputHTMLAttributes<HTMLInputElement> & { label: string }) {
  return (
    <input
      aria-label={label}
      placeholder={label}
      className={`min-w-0 rounded-md border border-line bg-panel px-2 py-1 text-sm outline-none focus:border-accent ${className}`}
      {...props}
    />
  );
}
