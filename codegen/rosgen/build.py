"""What one generator run writes: the files of a package, or the aggregate."""

from __future__ import annotations

import pathlib
import re
from typing import Iterable, Optional

from . import emit, model, parser


class GenerationError(Exception):
    pass


def split(items: list, parts: int) -> list[list]:
    """items in `parts` contiguous runs of near-equal length."""
    n = len(items)
    return [items[i * n // parts:(i + 1) * n // parts] for i in range(parts)]


def _sorted(interfaces: Iterable[model.Interface]) -> list[model.Interface]:
    return sorted(interfaces, key=lambda i: (i.subfolder, i.name.encode()))


def load(paths: Iterable[str], package: Optional[str] = None) -> list[model.Interface]:
    out = []
    seen: dict[tuple[str, str, str], str] = {}
    for path in paths:
        folder = pathlib.Path(path).parent.parent.name
        if package is not None and folder != package:
            raise GenerationError(f"{path}: not in package {package} (its folder is {folder})")
        interface = parser.parse_file(path, package)
        key = (interface.package, interface.subfolder, interface.name)
        if key in seen and seen[key] != str(pathlib.Path(path).resolve()):
            raise GenerationError(f"{interface.source}: defined twice ({seen[key]}, {path})")
        seen[key] = str(pathlib.Path(path).resolve())
        out.append(interface)
    return out


def _unique(interfaces: list[model.Interface]) -> dict[tuple[str, str], model.Interface]:
    return {(i.package, i.name): i for i in interfaces if not i.is_service}


def element_types(interfaces: Iterable[model.Interface]) -> set[model.MessageRef]:
    """Every message type that some definition uses as a list element."""
    return {f.type.message for i in interfaces for r in i.records for f in r.fields
            if f.array == model.ARRAY_SEQUENCE and f.type.message is not None}


def check_references(own: list[model.Interface], known: list[model.Interface]) -> None:
    """Every nested type must be defined, and no type may contain itself."""
    messages = _unique(known + own)
    for i in own:
        for r in i.records:
            for f in r.fields:
                ref = f.type.message
                if ref is not None and (ref.package, ref.name) not in messages:
                    raise GenerationError(f"{i.source}: field {f.name} names the unknown type {ref.full_name}")

    state: dict[tuple[str, str], int] = {}  # 1: on the path, 2: done

    def visit(key: tuple[str, str], path: list[str]) -> None:
        if state.get(key) == 2:
            return
        if state.get(key) == 1:
            raise GenerationError(f"{messages[key].source}: type contains itself: {' -> '.join(path)}")
        state[key] = 1
        for r in messages[key].records:
            for f in r.fields:
                ref = f.type.message
                if ref is not None and (ref.package, ref.name) in messages:
                    visit((ref.package, ref.name), path + [ref.full_name])
        state[key] = 2

    for i in own:
        for r in i.records:
            for f in r.fields:
                ref = f.type.message
                if ref is not None:
                    visit((ref.package, ref.name), [r.full_name.replace("/msg/", "/"), ref.full_name])


def package_files(package: str, definitions: list[str], scan: list[str], parts: int) -> dict[str, str]:
    """Relative output path -> content for one package."""
    own = _sorted(load(definitions, package))
    if not own:
        raise GenerationError(f"package {package} has no definitions")
    own_keys = {(i.package, i.subfolder, i.name) for i in own}
    others = [i for i in load(scan) if (i.package, i.subfolder, i.name) not in own_keys]
    check_references(own, others)
    elements = element_types(own + others)
    files: dict[str, str] = {}
    for i in own:
        base = f"{i.package}/{i.subfolder}/{i.name}"
        files[base + ".h"] = emit.c_header(i)
        files[base + ".hpp"] = emit.cpp_header(i, elements)
    files[f"{package}/{package}__rosidl_generator_c.c"] = emit.generator_c(package, own)
    files[f"{package}/{package}__rosidl_typesupport_c.c"] = emit.typesupport_c(package, own)
    for k, chunk in enumerate(split(own, parts)):
        files[f"{package}/{package}__bindings_{k}.cc"] = emit.cpp_source(package, chunk, elements, k, parts)
    files[f"{package}/register_types.hpp"] = emit.register_header(package)
    files[f"{package}/{package}__register_types.cc"] = emit.register_source(package, own)
    return files


def register_all_files(prefix: str, namespace: str, packages: list[str]) -> dict[str, str]:
    """Relative output path -> content: one function registering every package, in the given order."""
    header = f"{prefix}_register_all.h"
    return {
        header: emit.register_all_header(header, namespace, packages),
        f"{prefix}_register_all.cc": emit.register_all_source(header, namespace, packages),
    }


def types_test_files(prefix: str, test_header: str, parts: int,
                     packages: list[tuple[str, list[str]]]) -> dict[str, str]:
    """Relative output path -> content: the typed suite instantiated over every record type, in parts."""
    entries: list[tuple[model.Record, model.Interface]] = []
    for package, definitions in packages:
        for i in _sorted(load(definitions, package)):
            entries.extend((r, i) for r in i.records)
    if parts > len(entries):
        raise GenerationError(f"{parts} parts for {len(entries)} record types")
    files = {}
    for k, chunk in enumerate(split(entries, parts)):
        records = [r for r, _ in chunk]
        interfaces = []
        for _, i in chunk:
            if i not in interfaces:
                interfaces.append(i)
        files[f"{prefix}_types_test_{k}.cc"] = emit.types_test_source(test_header, records, interfaces, k, parts)
    return files


def tidy(files: dict[str, str]) -> dict[str, str]:
    """At most one blank line in a row, whatever the templates joined."""
    return {path: re.sub(r"\n{3,}", "\n\n", content) for path, content in files.items()}


def write(root: str | pathlib.Path, files: dict[str, str]) -> None:
    """Writes each file, leaving files whose content is unchanged untouched."""
    root = pathlib.Path(root)
    for rel, content in sorted(files.items()):
        path = root / rel
        try:
            if path.read_text(encoding="utf-8") == content:
                continue
        except (OSError, UnicodeDecodeError):
            pass
        path.parent.mkdir(parents=True, exist_ok=True)
        tmp = path.with_name(path.name + ".tmp")
        tmp.write_text(content, encoding="utf-8")
        tmp.replace(path)
