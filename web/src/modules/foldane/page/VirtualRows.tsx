// A scrolling list that only builds the rows near the visible area, so a folder of thousands
// of entries paints as fast as a small one.
import { useLayoutEffect, useRef, useState, type ReactNode } from "react";

const OVERSCAN = 8;

export function VirtualRows<T>({ items, rowHeight, row, label, onBlankClick }: { items: readonly T[]; rowHeight: number; row(item: T, index: number): ReactNode; label?: string; onBlankClick?(): void }) {
  const box = useRef<HTMLDivElement>(null);
  const [view, setView] = useState({ top: 0, height: 800 });
  useLayoutEffect(() => {
    const element = box.current;
    if (!element) return;
    const measure = () => setView({ top: element.scrollTop, height: element.clientHeight || 800 });
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, []);
  const first = Math.max(0, Math.floor(view.top / rowHeight) - OVERSCAN);
  const last = Math.min(items.length, Math.ceil((view.top + view.height) / rowHeight) + OVERSCAN);
  return (
    <div
      ref={box}
      role="list"
      aria-label={label}
      className="min-h-0 flex-1 overflow-auto"
      onScroll={(event) => setView({ top: event.currentTarget.scrollTop, height: event.currentTarget.clientHeight })}
      onClick={(event) => event.target === event.currentTarget && onBlankClick?.()}
    >
      <div style={{ height: items.length * rowHeight, position: "relative" }} onClick={(event) => event.target === event.currentTarget && onBlankClick?.()}>
        {items.slice(first, last).map((item, offset) => (
          <div role="listitem" key={first + offset} style={{ position: "absolute", top: (first + offset) * rowHeight, height: rowHeight, left: 0, right: 0 }}>
            {row(item, first + offset)}
          </div>
        ))}
      </div>
    </div>
  );
}
