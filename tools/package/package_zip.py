#!/usr/bin/env python3
"""Packs the product folder into Vemtra.zip the same way every time.

Usage: package_zip.py PRODUCT_FOLDER README OUTPUT_ZIP

The zip holds the folder "Vemtra" (every file of the product folder except
the folders the programs make when they run) and the read-me beside it.
Entries are sorted by name and carry a fixed time stamp and fixed
attributes, so the same input gives the same bytes.
"""
import os
import sys
import zipfile

# Made by the programs at run time, never shipped.
RUNTIME_FOLDERS = {"個人設定", "ファイルマップフォルダ"}
STAMP = (2026, 1, 1, 0, 0, 0)


def entries(product):
    found = []
    for root, dirs, files in os.walk(product):
        rel_root = os.path.relpath(root, product)
        if rel_root == ".":
            dirs[:] = [d for d in dirs if d not in RUNTIME_FOLDERS]
        for name in files:
            rel = os.path.normpath(os.path.join(rel_root, name))
            found.append((rel.replace(os.sep, "/"), os.path.join(root, name)))
    return sorted(found)


def add(zf, arcname, data):
    info = zipfile.ZipInfo(arcname, STAMP)
    info.compress_type = zipfile.ZIP_DEFLATED
    info.create_system = 0  # MS-DOS: plain files, no Unix permissions
    info.external_attr = 0x20  # archive
    zf.writestr(info, data, compresslevel=9)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    product, readme, output = sys.argv[1:]
    files = entries(product)
    if not any(rel == "Vemtra.exe" for rel, _ in files):
        sys.exit("package_zip: no Vemtra.exe in " + product + " (build the programs first)")
    tmp = output + ".part"
    with zipfile.ZipFile(tmp, "w") as zf:
        with open(readme, "rb") as f:
            text = f.read().decode("utf-8").replace("\r\n", "\n").replace("\n", "\r\n")
        # With a byte order mark, so that Notepad reads it as UTF-8.
        add(zf, os.path.basename(readme), b"\xef\xbb\xbf" + text.encode("utf-8"))
        for rel, path in files:
            with open(path, "rb") as f:
                add(zf, "Vemtra/" + rel, f.read())
    os.replace(tmp, output)


if __name__ == "__main__":
    main()
