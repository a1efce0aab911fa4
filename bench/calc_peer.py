#!/usr/bin/env python3
"""LibreOffice Calc measured on the big workbooks of web/bench/big-workbooks.mjs, through its
UNO interface in one headless instance with a profile folder of its own, so that its start-up
is not counted. For each flat ODS file named on the command line: the load, a hard
recalculation of every formula, an edit of the input cell that 10,000 formulas read until
those formulas' values are read back, and the save of the book as XLSX and as ODS. Prints one
JSON object per file on standard output. With CALC_PEER_VALUES set, every value after the edit
is written beside each file, as <file>.values.json (rows of values, "" for an empty cell, the
error's code such as "#N/A" for an error).

With --open, each file (XLSX, ODS or CSV) is opened in an instance of its own: the load, then
the read of every value of its used area, and the instance's peak resident memory (of
soffice.bin and its launcher, from /proc) once they are done.

Usage: calc_peer.py <edited cell> <first dependant> <last dependant> <file.fods>...
       calc_peer.py --open <file>..."""
import contextlib
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

import uno
from com.sun.star.beans import PropertyValue
from com.sun.star.connection import NoConnectException


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


def connect(pipe, proc):
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
    deadline = time.time() + 60
    while True:
        try:
            return resolver.resolve(f"uno:pipe,name={pipe};urp;StarOffice.ComponentContext")
        except NoConnectException:
            if proc.poll() is not None or time.time() > deadline:
                raise
            time.sleep(0.2)


# LibreOffice's error numbers as the error values our engine shows.
ERROR_CODES = {532: "#DIV/0!", 519: "#VALUE!", 524: "#REF!", 525: "#NAME?", 503: "#NUM!", 32767: "#N/A", 504: "#VALUE!"}


def measure(desktop, path, edited, first, last):
    url = uno.systemPathToFileUrl(os.path.abspath(path))
    start = time.perf_counter()
    doc = desktop.loadComponentFromURL(url, "_blank", 0, (prop("Hidden", True),))
    loaded = time.perf_counter()
    doc.calculateAll()
    computed = time.perf_counter()
    sheet = doc.Sheets.getByIndex(0)
    sheet.getCellRangeByName(edited).setValue(2.5)
    sheet.getCellRangeByName(f"{first}:{last}").getDataArray()
    edited_at = time.perf_counter()
    saves = {}
    for key, filter_name, ext in (("xlsx_s", "Calc MS Excel 2007 XML", "xlsx"), ("ods_s", "calc8", "ods")):
        out = tempfile.mkstemp(suffix=f".{ext}")
        os.close(out[0])
        began = time.perf_counter()
        doc.storeToURL(uno.systemPathToFileUrl(out[1]), (prop("FilterName", filter_name), prop("Overwrite", True)))
        saves[key] = time.perf_counter() - began
        os.unlink(out[1])
    values = os.environ.get("CALC_PEER_VALUES")
    if values:
        # Every value of the used area after the edit, for the caller to compare with its own.
        cursor = sheet.createCursor()
        cursor.gotoEndOfUsedArea(False)
        end = cursor.getRangeAddress()
        grid = [list(row) for row in sheet.getCellRangeByPosition(0, 0, end.EndColumn, end.EndRow).getDataArray()]
        # An error reads as an empty value there: its code is put in its place.
        for ranges in sheet.queryFormulaCells(4).getRangeAddresses():  # FormulaResult.ERROR
            for r in range(ranges.StartRow, ranges.EndRow + 1):
                for c in range(ranges.StartColumn, ranges.EndColumn + 1):
                    code = sheet.getCellByPosition(c, r).getError()
                    grid[r][c] = ERROR_CODES.get(code, f"#ERR{code}")
        with open(f"{path}.values.json", "w") as f:
            json.dump(grid, f)
    doc.close(True)
    return {"load_s": loaded - start, "compute_s": computed - loaded, "edit_s": edited_at - computed, **saves}


def peak_kib(profile):
    """VmHWM of the instance whose command lines name this profile folder: soffice.bin and the
    launcher that started it (its whole process tree), summed."""
    total = None
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                cmdline = f.read().decode(errors="replace")
            if profile not in cmdline:
                continue
            with open(f"/proc/{pid}/status") as f:
                for line in f:
                    if line.startswith("VmHWM:"):
                        total = (total or 0) + int(line.split()[1])
        except OSError:
            continue
    return total


def open_and_read(desktop, path, profile):
    url = uno.systemPathToFileUrl(os.path.abspath(path))
    args = [prop("Hidden", True)]
    if path.lower().endswith(".csv"):
        args += [prop("FilterName", "Text - txt - csv (StarCalc)"), prop("FilterOptions", "44,34,76,1")]
    start = time.perf_counter()
    doc = desktop.loadComponentFromURL(url, "_blank", 0, tuple(args))
    loaded = time.perf_counter()
    cells = 0
    for sheet in doc.Sheets:
        cursor = sheet.createCursor()
        cursor.gotoEndOfUsedArea(False)
        end = cursor.RangeAddress
        rows = sheet.getCellRangeByPosition(0, 0, end.EndColumn, end.EndRow).getDataArray()
        cells += sum(1 for row in rows for v in row if v != "")
    read = time.perf_counter()
    peak = peak_kib(profile)
    doc.close(True)
    return {"load_s": loaded - start, "read_s": read - loaded, "cells": cells, "peak_mib": None if peak is None else peak / 1024}


@contextlib.contextmanager
def office():
    """One headless instance with a profile folder of its own; yields (desktop, profile)."""
    profile = tempfile.mkdtemp(prefix="lo-bench-")
    pipe = f"varelix_bench_{os.getpid()}"
    proc = subprocess.Popen(
        ["soffice", f"-env:UserInstallation=file://{profile}", "--headless", "--invisible", "--norestore",
         "--nologo", "--nodefault", f"--accept=pipe,name={pipe};urp;"],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        ctx = connect(pipe, proc)
        desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
        yield desktop, profile
        try:
            desktop.terminate()
        except Exception:  # the bridge goes down with the office: nothing left to tell
            pass
    finally:
        try:
            proc.wait(timeout=20)
        except subprocess.TimeoutExpired:
            proc.kill()
        shutil.rmtree(profile, ignore_errors=True)


def main():
    if sys.argv[1] == "--open":
        for path in sys.argv[2:]:
            with office() as (desktop, profile):
                print(json.dumps({"file": path, **open_and_read(desktop, path, profile)}), flush=True)
        return
    edited, first, last, *files = sys.argv[1:]
    with office() as (desktop, _):
        for path in files:
            print(json.dumps({"file": path, **measure(desktop, path, edited, first, last)}), flush=True)


if __name__ == "__main__":
    main()
