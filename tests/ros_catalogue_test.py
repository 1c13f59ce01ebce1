#!/usr/bin/env python3
"""Checks the ROS interface definitions under humble_msgs/ against the catalogue.

tests/data/ros_catalogue.tsv lists every message type and every service request
and response with its record fields in definition order. This test parses each
.msg and .srv file and reports every difference: a type missing or extra, a
field count or a field name or order that differs, a field type that is not
valid definition syntax, a nested type without a definition file, and a C-only
member (annotated "# @c_only") that is not exactly one of the three the C
layout is known to carry.

Usage: ros_catalogue_test.py HUMBLE_MSGS_DIR CATALOGUE_TSV
"""

import collections
import pathlib
import re
import sys

COMMON_PACKAGES = ("builtin_interfaces", "std_msgs", "geometry_msgs", "sensor_msgs", "diagnostic_msgs")
PROTOCOL_PACKAGE = "quorin_protocol"
EXPECTED_COMMON_TYPES = 92
EXPECTED_PROTOCOL_MESSAGES = 80
EXPECTED_PROTOCOL_SERVICES = 79

# Members that the C layout carries but the records do not: (kind, type) ->
# list of (ros type, member name, name of the field it follows).
EXPECTED_C_ONLY = {
    ("srv_request", "ArmMoveJoints"): [("bool", "constrained_space", "target_joints")],
    ("srv_request", "ArmSinglePoint"): [("int32", "goal_index", "cmd")],
    ("srv_response", "CheckWbcInfo"): [("int32", "goal_index", "errmsg")],
}

PRIMITIVES = {
    "bool", "byte", "char", "float32", "float64",
    "int8", "uint8", "int16", "uint16", "int32", "uint32", "int64", "uint64",
    "string", "wstring",
}
C_ONLY_ANNOTATION = "# @c_only"

TYPE_RE = re.compile(
    r"^(?:(?P<pkg>[a-z][a-z0-9_]*)/)?(?P<base>[A-Za-z][A-Za-z0-9]*)"
    r"(?P<strbound><=\d+)?"
    r"(?P<array>\[(?:<=)?\d*\])?$")
FIELD_NAME_RE = re.compile(r"^[a-z](?:[a-z0-9]|_(?!_))*$")
CONSTANT_NAME_RE = re.compile(r"^[A-Z](?:[A-Z0-9]|_(?!_))*$")

Field = collections.namedtuple("Field", "ros_type name c_only")


class Catalogue:
    def __init__(self):
        self.errors = []

    def error(self, where, text):
        self.errors.append(f"{where}: {text}")


def strip_comment(line):
    """Removes a trailing comment; definition files here hold no '#' in values."""
    pos = line.find("#")
    return line if pos < 0 else line[:pos]


def parse_section(lines, where, cat):
    """Parses the lines of one message or service half into a list of Fields."""
    fields = []
    pending_c_only = False
    for number, raw in lines:
        loc = f"{where}:{number}"
        stripped = raw.strip()
        if stripped == C_ONLY_ANNOTATION:
            if pending_c_only:
                cat.error(loc, "two C-only annotations in a row")
            pending_c_only = True
            continue
        text = strip_comment(raw).strip()
        if not text:
            if pending_c_only and not stripped.startswith("#"):
                cat.error(loc, "C-only annotation is not followed by a field")
                pending_c_only = False
            continue
        parts = text.split(None, 1)
        if len(parts) != 2:
            cat.error(loc, f"cannot read line {raw!r}")
            continue
        ros_type, rest = parts
        m = TYPE_RE.match(ros_type)
        if not m:
            cat.error(loc, f"invalid type {ros_type!r}")
            continue
        if m.group("strbound") and m.group("base") not in ("string", "wstring"):
            cat.error(loc, f"only strings take a length bound: {ros_type!r}")
        base = m.group("base")
        if base not in PRIMITIVES and not base[0].isupper():
            cat.error(loc, f"unknown primitive type {ros_type!r}")
        if m.group("pkg") and base in PRIMITIVES:
            cat.error(loc, f"primitive type with a package {ros_type!r}")
        if "=" in rest:
            name, _, value = rest.partition("=")
            name = name.strip()
            if not CONSTANT_NAME_RE.match(name):
                cat.error(loc, f"invalid constant name {name!r}")
            if not value.strip():
                cat.error(loc, f"constant {name!r} has no value")
            if m.group("array") or m.group("pkg") or m.group("base") not in PRIMITIVES:
                cat.error(loc, f"constant {name!r} must have a primitive type")
            if pending_c_only:
                cat.error(loc, "C-only annotation on a constant")
                pending_c_only = False
            continue
        name_and_default = rest.split(None, 1)
        name = name_and_default[0]
        if not FIELD_NAME_RE.match(name) or name.endswith("_"):
            cat.error(loc, f"invalid field name {name!r}")
        fields.append(Field(ros_type, name, pending_c_only))
        pending_c_only = False
    if pending_c_only:
        cat.error(where, "C-only annotation at the end of a section")
    return fields


def read_definitions(root, cat):
    """Returns {(package, kind, type): [Field]} for every file under root."""
    defs = {}
    for path in sorted(root.glob("*/msg/*.msg")):
        pkg = path.parent.parent.name
        lines = list(enumerate(path.read_text().split("\n"), start=1))
        defs[(pkg, "msg", path.stem)] = parse_section(lines, str(path), cat)
    for path in sorted(root.glob("*/srv/*.srv")):
        pkg = path.parent.parent.name
        lines = list(enumerate(path.read_text().split("\n"), start=1))
        separators = [i for i, (_, text) in enumerate(lines) if text.strip() == "---"]
        if len(separators) != 1:
            cat.error(str(path), f"expected one '---' line, found {len(separators)}")
            continue
        cut = separators[0]
        defs[(pkg, "srv_request", path.stem)] = parse_section(lines[:cut], str(path), cat)
        defs[(pkg, "srv_response", path.stem)] = parse_section(lines[cut + 1:], str(path), cat)
    for path in sorted(root.rglob("*")):
        if path.is_file() and path.suffix in (".msg", ".srv"):
            rel = path.relative_to(root).parts
            if len(rel) != 3 or rel[1] != path.suffix[1:]:
                cat.error(str(path), "definition file outside <package>/msg or <package>/srv")
    return defs


def read_catalogue(path, cat):
    expected = {}
    for number, line in enumerate(path.read_text().split("\n"), start=1):
        if not line or line.startswith("#"):
            continue
        cols = line.split("\t")
        if len(cols) != 5:
            cat.error(f"{path}:{number}", "expected 5 tab-separated columns")
            continue
        pkg, kind, name, count, names = cols
        names = names.split(",") if names else []
        if int(count) != len(names):
            cat.error(f"{path}:{number}", f"count {count} but {len(names)} names")
        key = (pkg, kind, name)
        if key in expected:
            cat.error(f"{path}:{number}", f"duplicate entry {key}")
        expected[key] = names
    return expected


def check_fields(defs, expected, cat):
    for key in sorted(set(expected) - set(defs)):
        cat.error("/".join(key), "no definition")
    for key in sorted(set(defs) - set(expected)):
        cat.error("/".join(key), "definition not in the catalogue")
    for key in sorted(set(defs) & set(expected)):
        where = "/".join(key)
        fields = defs[key]
        record = [f.name for f in fields if not f.c_only]
        want = expected[key]
        if len(record) != len(want):
            cat.error(where, f"{len(record)} fields, catalogue has {len(want)}")
        if record != want:
            cat.error(where, f"fields {record} differ from catalogue {want}")
        all_names = [f.name for f in fields]
        dups = sorted({n for n in all_names if all_names.count(n) > 1})
        if dups:
            cat.error(where, f"duplicate field names {dups}")


def check_c_only(defs, cat):
    found = {}
    for (pkg, kind, name), fields in defs.items():
        for i, f in enumerate(fields):
            if f.c_only:
                after = fields[i - 1].name if i > 0 else None
                found.setdefault((kind, name), []).append((f.ros_type, f.name, after))
                if pkg != PROTOCOL_PACKAGE:
                    cat.error(f"{pkg}/{kind}/{name}", "C-only member outside the protocol package")
    if found != EXPECTED_C_ONLY:
        cat.error("C-only members", f"found {found}, expected {EXPECTED_C_ONLY}")


def check_references(defs, root, cat):
    for (pkg, kind, name), fields in sorted(defs.items()):
        for f in fields:
            m = TYPE_RE.match(f.ros_type)
            if not m or (m.group("pkg") is None and m.group("base") in PRIMITIVES):
                continue
            ref_pkg = m.group("pkg") or pkg
            target = root / ref_pkg / "msg" / f"{m.group('base')}.msg"
            if not target.is_file():
                cat.error(f"{pkg}/{kind}/{name}", f"field {f.name}: no definition for {ref_pkg}/{m.group('base')}")


def check_totals(defs, cat):
    common = sum(1 for (pkg, kind, _) in defs if pkg in COMMON_PACKAGES and kind == "msg")
    messages = sum(1 for (pkg, kind, _) in defs if pkg == PROTOCOL_PACKAGE and kind == "msg")
    services = {name for (pkg, kind, name) in defs if pkg == PROTOCOL_PACKAGE and kind == "srv_request"}
    others = sorted({pkg for (pkg, _, _) in defs} - set(COMMON_PACKAGES) - {PROTOCOL_PACKAGE})
    for what, got, want in (("common message types", common, EXPECTED_COMMON_TYPES),
                            ("protocol message types", messages, EXPECTED_PROTOCOL_MESSAGES),
                            ("protocol service types", len(services), EXPECTED_PROTOCOL_SERVICES)):
        if got != want:
            cat.error("totals", f"{got} {what}, expected {want}")
    if others:
        cat.error("totals", f"unexpected packages {others}")
    return common, messages, len(services)


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    root = pathlib.Path(argv[1])
    cat = Catalogue()
    defs = read_definitions(root, cat)
    expected = read_catalogue(pathlib.Path(argv[2]), cat)
    check_fields(defs, expected, cat)
    check_c_only(defs, cat)
    check_references(defs, root, cat)
    common, messages, services = check_totals(defs, cat)
    for e in cat.errors:
        print(e, file=sys.stderr)
    if cat.errors:
        print(f"{len(cat.errors)} mismatches", file=sys.stderr)
        return 1
    print(f"ok: {common} common message types, {messages} protocol messages, {services} protocol services")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
