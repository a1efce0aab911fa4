// Small stored documents for the tests of this folder, written as the document editor stores them.
type Raw = Record<string, unknown>;

export const text = (value: string, ...marks: string[]): Raw => (marks.length > 0 ? { type: "text", text: value, marks: marks.map((type) => ({ type })) } : { type: "text", text: value });
export const p = (...content: (Raw | string)[]): Raw => ({ type: "paragraph", content: content.map((c) => (typeof c === "string" ? text(c) : c)) });
export const h = (level: number, value: string): Raw => ({ type: "heading", attrs: { level }, content: value === "" ? [] : [text(value)] });
export const bullets = (...items: string[]): Raw => ({ type: "bulletList", content: items.map((i) => ({ type: "listItem", content: [p(i)] })) });
export const table = (...rows: string[][]): Raw => ({ type: "table", content: rows.map((r) => ({ type: "tableRow", content: r.map((c) => ({ type: "tableCell", content: [p(c)] })) })) });
export const image = (src: string, alt?: string): Raw => ({ type: "image", attrs: { src, ...(alt && { alt }) } });
export const quote = (value: string): Raw => ({ type: "blockquote", content: [p(value)] });
export const code = (value: string, language?: string): Raw => ({ type: "codeBlock", attrs: { language: language ?? null }, content: [text(value)] });
export const doc = (...content: Raw[]) => JSON.stringify({ type: "doc", content });

export const PNG = "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==";
