// The editing area of the overlay editor: the slide at 960 × 540 pixels, fitted to the area
// until the user zooms or pans; the wheel pans (Shift: sideways), Ctrl or Cmd with the wheel
// zooms about the pointer, the middle button or Space with the left button drags the view.
import { useEffect, useRef, useState, type ReactNode } from "react";
import { centred, fitView, handleScale, SLIDE_PX_H, SLIDE_PX_W, wheelZoomFactor, zoomAbout, type EditorView } from "./viewport";

export interface ViewControls {
  readonly zoom: number;
  fit(): void;
  actualSize(): void;
  zoomBy(factor: number): void;
}

export function EditingArea({ children, onControls }: { children(scale: number): ReactNode; onControls(controls: ViewControls): void }) {
  const area = useRef<HTMLDivElement>(null);
  const [view, setView] = useState<EditorView>({ zoom: 1, x: 0, y: 0 });
  const userMoved = useRef(false);
  const spaceHeld = useRef(false);
  const panning = useRef<{ x: number; y: number } | null>(null);
  const size = () => ({ w: area.current?.clientWidth ?? SLIDE_PX_W, h: area.current?.clientHeight ?? SLIDE_PX_H });

  useEffect(() => {
    const element = area.current!;
    const refit = () => !userMoved.current && setView(fitView(element.clientWidth, element.clientHeight));
    refit();
    const observer = new ResizeObserver(refit);
    observer.observe(element);
    const onWheel = (event: WheelEvent) => {
      event.preventDefault();
      userMoved.current = true;
      const box = element.getBoundingClientRect();
      if (event.ctrlKey || event.metaKey) setView((v) => zoomAbout(v, wheelZoomFactor(event.deltaY), event.clientX - box.left, event.clientY - box.top));
      else if (event.shiftKey) setView((v) => ({ ...v, x: v.x - (event.deltaY || event.deltaX) }));
      else setView((v) => ({ ...v, x: v.x - event.deltaX, y: v.y - event.deltaY }));
    };
    element.addEventListener("wheel", onWheel, { passive: false });
    const space = (held: boolean) => (event: KeyboardEvent) => event.code === "Space" && (spaceHeld.current = held);
    const down = space(true), up = space(false);
    window.addEventListener("keydown", down);
    window.addEventListener("keyup", up);
    return () => {
      observer.disconnect();
      element.removeEventListener("wheel", onWheel);
      window.removeEventListener("keydown", down);
      window.removeEventListener("keyup", up);
    };
  }, []);

  useEffect(() => {
    const moved = (next: (v: EditorView) => EditorView) => ((userMoved.current = true), setView(next));
    onControls({
      zoom: view.zoom,
      fit: () => ((userMoved.current = false), setView(fitView(size().w, size().h))),
      actualSize: () => moved(() => centred(1, size().w, size().h)),
      zoomBy: (factor) => moved((v) => zoomAbout(v, factor, size().w / 2, size().h / 2)),
    });
  }, [view.zoom, onControls]);

  return (
    <div
      ref={area}
      data-testid="overlay-editing-area"
      className="relative min-h-[240px] flex-1 overflow-hidden rounded bg-page"
      onPointerDownCapture={(event) => {
        if (event.button !== 1 && !(event.button === 0 && spaceHeld.current)) return;
        event.preventDefault();
        event.stopPropagation();
        event.currentTarget.setPointerCapture?.(event.pointerId);
        panning.current = { x: event.clientX, y: event.clientY };
      }}
      onPointerMoveCapture={(event) => {
        const from = panning.current;
        if (!from) return;
        event.stopPropagation();
        userMoved.current = true;
        panning.current = { x: event.clientX, y: event.clientY };
        setView((v) => ({ ...v, x: v.x + event.clientX - from.x, y: v.y + event.clientY - from.y }));
      }}
      onPointerUpCapture={() => (panning.current = null)}
    >
      <div className="absolute left-0 top-0 origin-top-left" style={{ width: SLIDE_PX_W, height: SLIDE_PX_H, transform: `translate(${view.x}px, ${view.y}px) scale(${view.zoom})` }}>
        {children(handleScale(view.zoom))}
      </div>
    </div>
  );
}
