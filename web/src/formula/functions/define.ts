// Small constructors for library entries, so each family reads as a list.
import type { EagerImpl, FunctionDefinition, LazyImpl } from "./types";

export interface LibraryFunction {
  readonly definition: FunctionDefinition;
  /** Core functions check their own argument counts with their own texts. */
  readonly core: boolean;
}

export function eager(name: string, evaluate: EagerImpl, options: { core?: boolean; spilling?: boolean } = {}): LibraryFunction {
  return { definition: { name, evaluate, spilling: options.spilling ?? false }, core: options.core ?? false };
}

export function lazy(name: string, evaluate: LazyImpl, options: { core?: boolean } = {}): LibraryFunction {
  return { definition: { name, lazy: true, evaluate }, core: options.core ?? true };
}
