// The two graphs of the notes page, as positions and edges an SVG draws: the neighbourhood of
// the open note (rings of one and two link steps) and the whole collection (every link between
// live notes, and on request notes sharing a tag), laid out by a small force simulation.
import type { NoteLinkPair, NoteNeighbor, NoteTagPair } from "./api";

export interface GraphNode {
  readonly id: string;
  readonly title: string;
  readonly x: number;
  readonly y: number;
  /** 0 for the open note, 1 or 2 for its neighbours; 1 for every note of the collection. */
  readonly depth: number;
}

export interface GraphEdge {
  readonly from: string;
  readonly to: string;
  /** A shared tag rather than a link. */
  readonly tag?: boolean;
}

export interface Graph {
  readonly nodes: readonly GraphNode[];
  readonly edges: readonly GraphEdge[];
}

const pairKey = (a: string, b: string) => (a < b ? `${a}\u0000${b}` : `${b}\u0000${a}`);

/**
 * The open note in the middle, its neighbours on two rings. A neighbour is joined to the note
 * it was reached from: the open note for the first ring; for the second, the notes of the
 * first ring the collection's links join it to (`links`, when loaded).
 */
export function neighbourhoodGraph(centre: { id: string; title: string }, neighbours: readonly NoteNeighbor[], links: readonly NoteLinkPair[] | null, radius = 110): Graph {
  const rings = [neighbours.filter((n) => n.depth === 1), neighbours.filter((n) => n.depth >= 2)];
  const nodes: GraphNode[] = [{ id: centre.id, title: centre.title, x: 0, y: 0, depth: 0 }];
  rings.forEach((ring, index) => {
    const r = radius * (index + 1) * (index === 0 ? 0.55 : 0.95);
    ring.forEach((neighbour, i) => {
      const angle = (2 * Math.PI * i) / ring.length - Math.PI / 2 + index * (Math.PI / Math.max(ring.length, 1));
      nodes.push({ id: neighbour.note_id, title: neighbour.title, x: r * Math.cos(angle), y: r * Math.sin(angle), depth: index + 1 });
    });
  });
  const edges: GraphEdge[] = rings[0].map((n) => (n.direction === "incoming" ? { from: n.note_id, to: centre.id } : { from: centre.id, to: n.note_id }));
  if (links) {
    const first = new Set(rings[0].map((n) => n.note_id));
    const second = new Set(rings[1].map((n) => n.note_id));
    const seen = new Set<string>();
    for (const link of links) {
      const joins = (first.has(link.source_note_id) && second.has(link.target_note_id)) || (second.has(link.source_note_id) && first.has(link.target_note_id));
      const key = pairKey(link.source_note_id, link.target_note_id);
      if (!joins || seen.has(key)) continue;
      seen.add(key);
      edges.push({ from: link.source_note_id, to: link.target_note_id });
    }
  }
  return { nodes, edges };
}

/**
 * The edges of the collection among `shown`: each link once per ordered pair (a self-link is
 * left out of the drawing), and with `sharedTags` one edge per pair of notes carrying the same
 * tag, case aside, unless a link already joins them.
 */
export function collectionEdges(shown: ReadonlySet<string>, links: readonly NoteLinkPair[], tags: readonly NoteTagPair[], sharedTags: boolean): GraphEdge[] {
  const edges: GraphEdge[] = [];
  const linked = new Set<string>();
  const directed = new Set<string>();
  for (const { source_note_id: from, target_note_id: to } of links) {
    if (from === to || !shown.has(from) || !shown.has(to) || directed.has(`${from}\u0000${to}`)) continue;
    directed.add(`${from}\u0000${to}`);
    linked.add(pairKey(from, to));
    edges.push({ from, to });
  }
  if (!sharedTags) return edges;
  const byTag = new Map<string, string[]>();
  for (const [noteId, tag] of tags) {
    if (!shown.has(noteId)) continue;
    const key = tag.toLowerCase();
    const notes = byTag.get(key) ?? [];
    if (!notes.includes(noteId)) notes.push(noteId);
    byTag.set(key, notes);
  }
  const tagged = new Set<string>();
  for (const notes of byTag.values()) {
    for (let i = 0; i < notes.length; i++) {
      for (let j = i + 1; j < notes.length; j++) {
        const key = pairKey(notes[i], notes[j]);
        if (linked.has(key) || tagged.has(key)) continue;
        tagged.add(key);
        edges.push({ from: notes[i], to: notes[j], tag: true });
      }
    }
  }
  return edges;
}

/** The notes the collection graph draws when there are more than `limit`: the most linked first. */
export function mostLinked(notes: readonly { id: string; title: string }[], links: readonly NoteLinkPair[], limit: number): { id: string; title: string }[] {
  if (notes.length <= limit) return [...notes];
  const degree = new Map<string, number>();
  for (const link of links) {
    degree.set(link.source_note_id, (degree.get(link.source_note_id) ?? 0) + 1);
    degree.set(link.target_note_id, (degree.get(link.target_note_id) ?? 0) + 1);
  }
  return [...notes].sort((a, b) => (degree.get(b.id) ?? 0) - (degree.get(a.id) ?? 0)).slice(0, limit);
}

/** Positions for `notes` in a square of side `size`: a force layout started from a circle, so the same input draws the same picture. */
export function forceLayout(notes: readonly { id: string; title: string }[], edges: readonly GraphEdge[], size = 600, iterations = 120): GraphNode[] {
  const count = notes.length;
  if (count === 0) return [];
  const index = new Map(notes.map((note, i) => [note.id, i]));
  const x = new Float64Array(count);
  const y = new Float64Array(count);
  notes.forEach((_, i) => {
    const angle = (2 * Math.PI * i) / count;
    x[i] = (size / 3) * Math.cos(angle);
    y[i] = (size / 3) * Math.sin(angle);
  });
  const k = Math.sqrt((size * size) / count) * 0.6;
  const pairs = edges.map((edge) => [index.get(edge.from), index.get(edge.to)]).filter((pair): pair is [number, number] => pair[0] !== undefined && pair[1] !== undefined);
  const dx = new Float64Array(count);
  const dy = new Float64Array(count);
  for (let step = 0; step < iterations; step++) {
    const temperature = (size / 10) * (1 - step / iterations);
    dx.fill(0);
    dy.fill(0);
    for (let i = 0; i < count; i++) {
      for (let j = i + 1; j < count; j++) {
        const ddx = x[i] - x[j] || 0.01;
        const ddy = y[i] - y[j];
        const distance2 = ddx * ddx + ddy * ddy || 0.01;
        const force = (k * k) / distance2;
        dx[i] += ddx * force;
        dy[i] += ddy * force;
        dx[j] -= ddx * force;
        dy[j] -= ddy * force;
      }
    }
    for (const [a, b] of pairs) {
      const ddx = x[a] - x[b];
      const ddy = y[a] - y[b];
      const distance = Math.sqrt(ddx * ddx + ddy * ddy) || 0.01;
      const force = distance / k;
      dx[a] -= ddx * force;
      dy[a] -= ddy * force;
      dx[b] += ddx * force;
      dy[b] += ddy * force;
    }
    for (let i = 0; i < count; i++) {
      // A weak pull to the middle keeps notes without links on the page.
      dx[i] -= x[i] * 0.05;
      dy[i] -= y[i] * 0.05;
      const length = Math.sqrt(dx[i] * dx[i] + dy[i] * dy[i]) || 1;
      const move = Math.min(length, temperature);
      x[i] = Math.max(-size / 2, Math.min(size / 2, x[i] + (dx[i] / length) * move));
      y[i] = Math.max(-size / 2, Math.min(size / 2, y[i] + (dy[i] / length) * move));
    }
  }
  return notes.map((note, i) => ({ id: note.id, title: note.title, x: x[i], y: y[i], depth: 1 }));
}
