// The part of a sheet drawn before the rest of its cells are in.
import type { Rectangle } from "../../../formula";

/**
 * The part of the active sheet read (or, for a workbook being imported, written) first, so that
 * a large sheet is drawn before the rest of its cells arrive: more rows and columns than a
 * window shows when a workbook opens.
 */
export const FIRST_SCREEN: Rectangle = { r1: 0, c1: 0, r2: 149, c2: 63 };

export const inFirstScreen = (row: number, col: number) => row >= FIRST_SCREEN.r1 && row <= FIRST_SCREEN.r2 && col >= FIRST_SCREEN.c1 && col <= FIRST_SCREEN.c2;
