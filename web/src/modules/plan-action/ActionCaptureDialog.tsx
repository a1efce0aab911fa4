// The quick action capture the frame mounts: opened by Ctrl+Shift+A (the frame's global
// keys) or the window event "varelix:action-capture"; its form loads on first use.
import { lazy, Suspense, useEffect } from "react";
import { useOverlays } from "../../app/overlays";

export const ACTION_CAPTURE_EVENT = "varelix:action-capture";

const QuickCapture = lazy(() => import("./QuickCapture"));

export function ActionCaptureDialog() {
  const open = useOverlays((s) => s.open === "actionCapture");

  useEffect(() => {
    const show = () => useOverlays.getState().show("actionCapture");
    window.addEventListener(ACTION_CAPTURE_EVENT, show);
    return () => window.removeEventListener(ACTION_CAPTURE_EVENT, show);
  }, []);

  if (!open) return null;
  return (
    <Suspense fallback={null}>
      <QuickCapture onClose={() => useOverlays.getState().close()} />
    </Suspense>
  );
}
