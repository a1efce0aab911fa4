// Where a line end sits on the side of a box it is attached to.
export interface Point {
  readonly x: number;
  readonly y: number;
}
interface BoxLike {
  readonly x: number;
  readonly y: number;
  readonly w: number;
  readonly h: number;
}

export function anchorPoint(box: BoxLike, anchor: string): Point {
  switch (anchor) {
    case "top":
      return { x: box.x + box.w / 2, y: box.y };
    case "bottom":
      return { x: box.x + box.w / 2, y: box.y + box.h };
    case "left":
      return { x: box.x, y: box.y + box.h / 2 };
    default:
      return { x: box.x + box.w, y: box.y + box.h / 2 };
  }
}
