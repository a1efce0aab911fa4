// A colour control: the swatches, a text field that takes 3 or 6 hexadecimal digits
// (anything else goes back to the colour in force) and the system's colour picker.
import { useEffect, useState } from "react";
import { COLOR_SWATCHES, readHexColor } from "./editing";

export function ColorField({ label, value, onChange }: { label: string; value: string; onChange(hex: string): void }) {
  const [text, setText] = useState(value);
  useEffect(() => setText(value), [value]);
  const commit = () => {
    const hex = readHexColor(text);
    if (hex) onChange(hex);
    else setText(value);
  };
  return (
    <div className="flex flex-col gap-1 text-sm">
      <label className="flex items-center gap-2">
        {label}
        <input className="w-24 rounded border border-line bg-panel px-1 font-mono" value={text} onChange={(e) => setText(e.target.value)} onBlur={commit} onKeyDown={(e) => e.key === "Enter" && commit()} />
        <input type="color" aria-label={label} value={`#${value}`} onChange={(e) => onChange(e.target.value.slice(1).toUpperCase())} />
      </label>
      <div className="grid grid-cols-10 gap-0.5" role="group" aria-label={label}>
        {COLOR_SWATCHES.map((hex) => (
          <button key={hex} type="button" aria-label={`${label} #${hex}`} aria-pressed={value === hex} className="h-4 w-4 rounded-sm border border-line aria-pressed:ring-2 aria-pressed:ring-accent" style={{ background: `#${hex}` }} onClick={() => onChange(hex)} />
        ))}
      </div>
    </div>
  );
}
