"""String tables raw/string_*.xml and the Korean terms raw/agree_k.xml, as XML property lists
(a top-level dictionary of key to string)."""

import os
import plistlib

import agree_k
from strings import KEYS, TABLES


def write_plist(path, pairs):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        plistlib.dump(dict(pairs), f, fmt=plistlib.FMT_XML, sort_keys=False)


def write(out):
    for code, table in TABLES.items():
        missing = [k for k in KEYS if not table.get(k)]
        if missing:
            raise SystemExit("string_%s.xml misses %s" % (code, ", ".join(missing)))
        write_plist(os.path.join(out, "raw", "string_%s.xml" % code), [(k, table[k]) for k in KEYS])
    write_plist(os.path.join(out, "raw", "agree_k.xml"), agree_k.entries())
