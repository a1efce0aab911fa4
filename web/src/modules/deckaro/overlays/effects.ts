// How an animation effect plays on screen: the keyframes of the seven effects and the style
// that runs one, shared by the slideshow and the editor's preview. A user who asks the system
// for reduced motion sees each effect end at once.
import type { AnimationEffect } from "./model";

export const EFFECT_KEYFRAMES = `
@keyframes vx-fade { from { opacity: 0 } to { opacity: 1 } }
@keyframes vx-zoom { from { opacity: 0; transform: scale(0.7) } to { opacity: 1; transform: scale(1) } }
@keyframes vx-slide-left { from { opacity: 0; transform: translateX(6px) } to { opacity: 1; transform: none } }
@keyframes vx-slide-right { from { opacity: 0; transform: translateX(-6px) } to { opacity: 1; transform: none } }
@keyframes vx-slide-up { from { opacity: 0; transform: translateY(5px) } to { opacity: 1; transform: none } }
@keyframes vx-rise { from { opacity: 0; transform: translateY(2px) } to { opacity: 1; transform: none } }
@keyframes vx-emphasis-pulse { 0% { transform: scale(1) } 50% { transform: scale(1.06) } 100% { transform: scale(1) } }
`;

const reducedMotion = () => typeof matchMedia === "function" && matchMedia("(prefers-reduced-motion: reduce)").matches;

/** The style of an SVG group playing `effect` for `duration` seconds after `delay`, eased out, both ends held. */
export function effectStyle(effect: AnimationEffect, duration: number, delay: number): React.CSSProperties {
  const still = reducedMotion();
  return { animation: `vx-${effect} ${still ? 0.001 : duration}s ease-out ${still ? 0 : delay}s both`, transformBox: "fill-box", transformOrigin: "center" };
}

/** The 0.3-second fade of a connector touching an animated shape. */
export const connectorFadeStyle = (): React.CSSProperties => ({ animation: `vx-fade ${reducedMotion() ? 0.001 : 0.3}s ease-out both` });
