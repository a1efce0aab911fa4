"""Prints, as JSON, what the DOCX reader python-docx finds in a Word file: the body's
paragraphs and tables in order (style, text, formatted runs, links, list level), the header
and footer of the last section with whether they hold a PAGE field, and the footnotes."""
import json
import sys

import docx
from docx.oxml.ns import qn


def text_of(el):
    return "".join(t.text or "" for t in el.iter(qn("w:t")))


def on(rpr, tag):
    if rpr is None:
        return False
    e = rpr.find(qn(tag))
    return e is not None and e.get(qn("w:val")) not in ("0", "false", "none")


def paragraph(doc, p):
    para = docx.text.paragraph.Paragraph(p, doc._body)
    runs = []
    for r in p.iter(qn("w:r")):
        rpr = r.find(qn("w:rPr"))
        marks = [name for tag, name in (("w:b", "bold"), ("w:i", "italic"), ("w:u", "underline"), ("w:strike", "strike")) if on(rpr, tag)]
        if r.find(qn("w:footnoteReference")) is not None:
            marks.append("footnote")
        if any(br.get(qn("w:type")) == "page" for br in r.iter(qn("w:br"))):
            marks.append("pageBreak")
        if next(r.iter(qn("w:drawing")), None) is not None:
            marks.append("image")
        text = text_of(r)
        if text or marks:
            runs.append([text, marks])
    links = []
    for h in p.iter(qn("w:hyperlink")):
        rid = h.get(qn("r:id"))
        if rid:
            links.append([para.part.rels[rid].target_ref, text_of(h)])
    level = next(p.iter(qn("w:ilvl")), None)
    return {"kind": "p", "style": para.style.name if para.style is not None else "", "text": text_of(p), "runs": runs, "links": links, "level": int(level.get(qn("w:val"))) if level is not None else None}


def table(t):
    rows = []
    for tr in t.iter(qn("w:tr")):
        cells = []
        for tc in tr.findall(qn("w:tc")):
            pr = tc.find(qn("w:tcPr"))
            span = pr.find(qn("w:gridSpan")) if pr is not None else None
            merge = pr.find(qn("w:vMerge")) if pr is not None else None
            cells.append({"text": " ".join(text_of(p) for p in tc.findall(qn("w:p"))), "span": int(span.get(qn("w:val"))) if span is not None else 1, "vmerge": (merge.get(qn("w:val")) or "continue") if merge is not None else None})
        trpr = tr.find(qn("w:trPr"))
        rows.append({"header": on(trpr, "w:tblHeader"), "cells": cells})
    return {"kind": "table", "rows": rows}


def page_line(part):
    xml = part._element
    has_page = any("PAGE" in (f.get(qn("w:instr")) or "").split() for f in xml.iter(qn("w:fldSimple"))) or any((i.text or "").split()[:1] == ["PAGE"] for i in xml.iter(qn("w:instrText")))
    return {"text": " ".join(text_of(p) for p in xml.iter(qn("w:p"))), "page": has_page}


doc = docx.Document(sys.argv[1])
body = []
for child in doc.element.body:
    if child.tag == qn("w:p"):
        body.append(paragraph(doc, child))
    elif child.tag == qn("w:tbl"):
        body.append(table(child))
notes = []
for part in doc.part.package.iter_parts():
    if str(part.partname) == "/word/footnotes.xml":
        from docx.oxml import parse_xml

        for note in parse_xml(part.blob).iter(qn("w:footnote")):
            if note.get(qn("w:type")) in (None, "normal"):
                notes.append(text_of(note).strip())
section = doc.sections[-1]
print(json.dumps({"body": body, "header": page_line(section.header), "footer": page_line(section.footer), "footnotes": notes}, ensure_ascii=False))
