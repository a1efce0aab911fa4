// A colour control: a text field that takes 3 or 6 hexadecimal digits (anything else goes
// back to the colour in force) beside the system's colour picker.
import { useEffect, useState } from "react";
import { readHexColor } from "./editing";

export function ColorField({ label, value, onChange }: { label: string; value: string; onChange(hex: string): void }) {
  const [text, setText] = useState(value);
  useEffect(() => setText(value), [value]);
  const commit = () => {
    const hex = readHexColor(text);
    if (hex) onChange(hex);
    else setText(value);
  };
  return (
    <label className="flex items-center gap-2 text-sm">
      {label}
      <input className="w-24 rounded border border-line bg-panel px-1 font-mono" value={text} onChange={(e) => setText(e.target.value)} onBlur={commit} onKeyDown={(e) => e.key === "Enter" && commit()} />
      <input type="color" aria-label={label} value={`#${value}`} onChange={(e) => onChange(e.target.value.slice(1).toUpperCase())} />
    </label>
  );
}
