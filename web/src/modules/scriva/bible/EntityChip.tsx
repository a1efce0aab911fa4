// An entity as the page shows it: its type's icon and its name, in its colour when it has one.
import { BookOpen, Lightbulb, MapPin, Package, User, Users, type LucideIcon } from "lucide-react";
import { usePrefs } from "../../../prefs/theme";
import { paletteShade } from "../../../ui/palette";
import type { EntityType } from "./api";

export const ENTITY_TYPES: readonly EntityType[] = ["character", "location", "object", "source", "concept", "audience"];

export const TYPE_ICONS: Record<EntityType, LucideIcon> = {
  character: User,
  location: MapPin,
  object: Package,
  source: BookOpen,
  concept: Lightbulb,
  audience: Users,
};

export interface ChipEntity {
  readonly name: string;
  readonly type: EntityType;
  readonly color_id: number | null;
  readonly color_hex?: string | null;
}

export function useEntityColor(entity: ChipEntity): string | null {
  const theme = usePrefs((s) => s.theme);
  if (entity.color_hex) return entity.color_hex;
  return entity.color_id === null ? null : paletteShade(entity.color_id, theme);
}

export function EntityChip({ entity, large = false }: { entity: ChipEntity; large?: boolean }) {
  const color = useEntityColor(entity);
  const Icon = TYPE_ICONS[entity.type] ?? User;
  return (
    <span
      className={`inline-flex min-w-0 items-center gap-1 rounded border-l-4 bg-page px-2 py-0.5 ${large ? "text-base" : "text-sm"}`}
      style={{ borderLeftColor: color ?? "transparent" }}
      data-testid="entity-chip"
    >
      <Icon className="h-3.5 w-3.5 shrink-0" style={color ? { color } : undefined} aria-hidden />
      <span className="max-w-[150px] truncate">{entity.name}</span>
    </span>
  );
}
