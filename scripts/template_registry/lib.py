import json

def col_letters(c):
    s = ""
    c += 1
    while c:
        c, r = divmod(c - 1, 26)
        s = chr(65 + r) + s
    return s

def col_index(letters):
    n = 0
    for ch in letters:
        n = n * 26 + ord(ch) - 64
    return n - 1

def addr(r, c):
    return f"{col_letters(c)}{r + 1}"

def dumps(obj):
    return json.dumps(obj, ensure_ascii=False, separators=(",", ":"))

HEAD_BG = "#1F4E79"
HEAD_FG = "#FFFFFF"

class Sheet:
    def __init__(self, name, color_id=None):
        self.name = name
        self.color_id = color_id
        self.cells = {}
        self.meta = {}
        self.settings = {}

    def put(self, a, value, dt=None):
        if value == "":
            return self  # the store keeps no blank cell
        if isinstance(value, bool):
            text, kind = ("TRUE" if value else "FALSE"), "boolean"
        elif isinstance(value, (int, float)):
            text, kind = repr(value) if isinstance(value, float) else str(value), "number"
        else:
            text = value
            kind = "formula" if value.startswith("=") else "text"
        self.cells[a] = {"address": a, "value": text, "data_type": dt or kind}
        return self

    def row(self, r, c0, values):
        for i, v in enumerate(values):
            if v is None:
                continue
            self.put(addr(r, c0 + i), v)

    def fmt(self, a, **kw):
        m = self.meta.setdefault(a, {"address": a})
        m.update(kw)

    def fmt_range(self, r1, c1, r2, c2, **kw):
        for r in range(r1, r2 + 1):
            for c in range(c1, c2 + 1):
                self.fmt(addr(r, c), **kw)

    def header(self, r, c0, labels, bg=HEAD_BG, fg=HEAD_FG):
        self.row(r, c0, labels)
        for i in range(len(labels)):
            self.fmt(addr(r, c0 + i), font_weight="bold", bg_color_hex=bg, color_hex=fg, text_align="center")

    def title(self, a, text, size=16):
        self.put(a, text)
        self.fmt(a, font_weight="bold", color_hex=HEAD_BG)
        styles = json.loads(self.settings.get("text_styles", "{}"))
        r, c = parse(a)
        styles[f"{r},{c}"] = {"size": size, "wrap": False}
        self.settings["text_styles"] = dumps(styles)

    def set(self, key, obj):
        self.settings[key] = dumps(obj)

    def add(self, key, obj):
        """Adds entries to a setting: keys to an object, items to an array."""
        old = json.loads(self.settings[key]) if key in self.settings else None
        if isinstance(old, dict) and isinstance(obj, dict):
            old.update(obj)
            obj = old
        elif isinstance(old, list) and isinstance(obj, list):
            obj = old + obj
        self.set(key, obj)

    def widths(self, **cols):
        """Column widths by letters: widths(A=180, B=90)."""
        layout = json.loads(self.settings.get("layout", '{"colWidths":{},"rowHeights":{}}'))
        layout["colWidths"].update({str(col_index(k)): v for k, v in cols.items()})
        self.set("layout", layout)

    def money(self, *ranges, decimals=2):
        """Thousands separators and fixed decimals over A1 ranges ("B4:C9")."""
        styles = {}
        for rg in ranges:
            a, _, b = rg.partition(":")
            (r1, c1), (r2, c2) = parse(a), parse(b or a)
            for r in range(r1, r2 + 1):
                for c in range(c1, c2 + 1):
                    styles[f"{r},{c}"] = {"decimals": decimals, "thousands": True}
        self.add("number_styles", styles)

    def merge(self, rg):
        a, _, b = rg.partition(":")
        (r1, c1), (r2, c2) = parse(a), parse(b)
        self.add("merges", [{"r1": r1, "r2": r2, "c1": c1, "c2": c2}])

    def comment(self, a, text):
        r, c = parse(a)
        self.add("comments", {f"{r},{c}": text})

    def rule(self, id_, rg, op, **kw):
        a, _, b = rg.partition(":")
        (r1, c1), (r2, c2) = parse(a), parse(b or a)
        self.add("cond_format", [{"id": id_, "range": {"r1": r1, "r2": r2, "c1": c1, "c2": c2}, "op": op, **kw}])

    def valid(self, id_, rg, type_, mode="reject", **kw):
        a, _, b = rg.partition(":")
        (r1, c1), (r2, c2) = parse(a), parse(b or a)
        self.add("validation", [{"id": id_, "range": {"r1": r1, "r2": r2, "c1": c1, "c2": c2}, "type": type_, "mode": mode, **kw}])

    def note(self, rg, text):
        """A usage note: the text in a merged area, wrapped, in grey italics."""
        a = rg.partition(":")[0]
        self.put(a, text)
        self.fmt(a, font_style="italic", color_hex="#595959")
        self.merge(rg)
        r, c = parse(a)
        self.add("text_styles", {f"{r},{c}": {"size": 11, "wrap": True}})

    def underline(self, rg, style="thin", color="#A6A6A6", side="bottom"):
        a, _, b = rg.partition(":")
        (r1, c1), (r2, c2) = parse(a), parse(b or a)
        self.add("borders", {f"{r},{c}": {side: {"style": style, "color": color}} for r in range(r1, r2 + 1) for c in range(c1, c2 + 1)})

    def to_json(self):
        out = {"name": self.name}
        if self.color_id is not None:
            out["color_id"] = self.color_id
        out["cells"] = list(self.cells.values())
        out["metadata"] = list(self.meta.values())
        if self.settings:
            out["settings"] = [{"key": k, "value_json": v} for k, v in sorted(self.settings.items())]
        return out

def parse(a):
    i = 0
    while a[i].isalpha():
        i += 1
    return int(a[i:]) - 1, col_index(a[:i].upper())

def chart(type_, sheet_ref, rng, x, series, title, **extra):
    cfg = {"type": type_, "source": {"sheetId": sheet_ref, "range": rng, "hasHeaderRow": True},
           "xAxisColumn": x, "series": series, "title": title, "showLegend": True, "showGrid": True,
           "colorScheme": "default"}
    cfg.update(extra)
    return cfg

def floating_chart(sheet, cfg, row, col, width=480, height=300):
    sheet.set("charts", [{"id": "graphique", "config": cfg,
                          "anchor": {"row": row, "col": col, "dx": 0, "dy": 0},
                          "width": width, "height": height}])

def chart_sheet(name, color, cfg):
    s = Sheet(name, color)
    s.put("A1", "__VARELIX_CHART_V1__:" + dumps(cfg), "text")
    return s

def template(id_, name_fr, name_en, desc_fr, desc_en, category, icon, sheets, featured=False, script=None):
    t = {"id": id_, "name_fr": name_fr, "name_en": name_en, "description_fr": desc_fr,
         "description_en": desc_en, "category": category, "icon": icon}
    if featured:
        t["featured"] = True
    if script is not None:
        t["python_script"] = script
    t["sheets"] = [s.to_json() for s in sheets]
    return t

def q(name):
    """A sheet name as a formula writes it."""
    return "'" + name.replace("'", "''") + "'"
