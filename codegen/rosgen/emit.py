"""Emitters: the parsed definitions as C layout, C++ bindings and registration.

Every file is built from the templates beside this module; the output is a
pure function of the definitions (sorted wherever order is free), so a diff of
generated code always means a change of input or generator.
"""

from __future__ import annotations

import functools
import math
import pathlib
import re
import string
from typing import Iterable

from . import model

TEMPLATES = pathlib.Path(__file__).resolve().parent / "templates"


@functools.lru_cache(maxsize=None)
def _template(name: str) -> string.Template:
    return string.Template((TEMPLATES / name).read_text(encoding="utf-8"))


def render(template_name: str, **values: object) -> str:
    return _template(template_name).substitute({k: str(v) for k, v in values.items()})


def guard(path: str) -> str:
    return "KESTRUN_GEN_" + re.sub(r"[^A-Za-z0-9]", "_", path).upper() + "_"


# ---------------------------------------------------------------- literals


def int_literal(primitive: model.Primitive, value: int) -> str:
    if primitive.name == "int64":
        if value == -(1 << 63):
            return "(INT64_C(-9223372036854775807) - 1)"
        return f"INT64_C({value})"
    if primitive.name == "uint64":
        return f"UINT64_C({value})"
    if primitive.name == "int32" and value == -(1 << 31):
        return "(-2147483647 - 1)"
    if primitive.name == "uint32":
        return f"{value}u"
    return str(value)


def float_literal(value: float, single: bool) -> str:
    assert math.isfinite(value)
    text = repr(float(value))
    if not any(c in text for c in ".e"):
        text += ".0"
    return text + ("f" if single else "")


def string_literal(value: str) -> str:
    out = []
    for byte in value.encode("utf-8"):
        ch = chr(byte)
        if ch in "\"\\":
            out.append("\\" + ch)
        elif 0x20 <= byte < 0x7F:
            out.append(ch)
        else:
            out.append(f"\\{byte:03o}")
    return '"' + "".join(out) + '"'


def literal(primitive: model.Primitive, value: model.Value) -> str:
    """A value as a C and C++ literal of the primitive's type."""
    if primitive.name == "bool":
        return "true" if value else "false"
    if primitive.int_range is not None:
        return int_literal(primitive, int(value))
    if primitive.name in ("float32", "float64"):
        return float_literal(float(value), primitive.name == "float32")
    return string_literal(str(value))


# ---------------------------------------------------------------- type spellings


def c_element(t: model.FieldType) -> str:
    return t.message.c_name if t.message else t.primitive.c_type


def c_sequence(t: model.FieldType) -> str:
    return f"{t.message.c_name}__Sequence" if t.message else t.primitive.c_sequence


def cpp_element(t: model.FieldType) -> str:
    return t.message.cpp_name if t.message else t.primitive.cpp_type


def type_support(ref: model.MessageRef) -> str:
    return f"{ref.cpp_name}TypeSupport"


def list_op(ref: model.MessageRef, op: str) -> str:
    return f"::{ref.package}::msg::{ref.name}__Sequence_{op}"


# ---------------------------------------------------------------- C layout


def _c_constants(record: model.Record) -> str:
    out = []
    for c in record.constants:
        value = literal(c.type, c.value)
        if not value.startswith("("):
            value = f"({value})"
        out.append(f"#define {record.c_name}__{c.name} {value}\n")
    return "".join(out) + ("\n" if out else "")


def _c_members(record: model.Record) -> str:
    if record.is_empty:
        return "  uint8_t structure_needs_at_least_one_member;\n"
    lines = []
    for f in record.fields:
        if f.array == model.ARRAY_NONE:
            lines.append(f"  {c_element(f.type)} {f.name};")
        elif f.array == model.ARRAY_FIXED:
            lines.append(f"  {c_element(f.type)} {f.name}[{f.size}];")
        else:
            lines.append(f"  {c_sequence(f.type)} {f.name};")
    return "".join(line + "\n" for line in lines)


def _includes(paths: Iterable[str]) -> str:
    return "".join(f'#include "{p}"\n' for p in sorted(set(paths)))


def c_header(interface: model.Interface) -> str:
    records = "".join(
        render("c_record.h.tmpl", full_name=r.full_name, c_name=r.c_name, constants=_c_constants(r),
               members=_c_members(r))
        for r in interface.records)
    service = ""
    if interface.is_service:
        service = render("c_service.h.tmpl", full_name=f"{interface.package}/srv/{interface.name}",
                         c_name=interface.c_name)
    path = f"{interface.package}/{interface.subfolder}/{interface.name}.h"
    return render(
        "c_header.h.tmpl", source=interface.source, guard=guard(path),
        includes=_includes(f"{m.package}/msg/{m.name}.h" for m in interface.nested()),
        records=records, service=service)


def _member_entry(record: model.Record, f: model.Field) -> str:
    type_id = f.type.primitive.type_id if f.type.primitive else "ros_TYPE_MESSAGE"
    kind = {model.ARRAY_NONE: "ros_ARRAY_NONE", model.ARRAY_FIXED: "ros_ARRAY_FIXED",
            model.ARRAY_SEQUENCE: "ros_ARRAY_SEQUENCE"}[f.array]
    members_of = f"&{f.type.message.c_name}__members" if f.type.message else "NULL"
    default = "NULL"
    if f.default is not None:
        default = f"{record.c_name}__{f.name}__default"
        if not f.type.is_string:
            default = "&" + default
    return (f'    {{"{f.name}", {type_id}, {kind}, {f.size}, {f.type.string_bound}, '
            f"offsetof({record.c_name}, {f.name}), {members_of}, {default}}},\n")


def _c_defaults(record: model.Record) -> str:
    out = []
    for f in record.fields:
        if f.default is None:
            continue
        name = f"{record.c_name}__{f.name}__default"
        if f.type.is_string:
            out.append(f"static const char {name}[] = {literal(f.type.primitive, f.default)};\n")
        else:
            out.append(f"static const {f.type.primitive.c_type} {name} = {literal(f.type.primitive, f.default)};\n")
    return "".join(out)


def _generator_c_record(record: model.Record) -> str:
    if record.is_empty:
        members = (f'    {{"structure_needs_at_least_one_member", ros_TYPE_UINT8, ros_ARRAY_NONE, 0, 0, '
                   f"offsetof({record.c_name}, structure_needs_at_least_one_member), NULL, NULL}},\n")
        count = 1
    else:
        members = "".join(_member_entry(record, f) for f in record.fields)
        count = len(record.fields)
    return render("generator_c_record.c.tmpl", full_name=record.full_name, c_name=record.c_name,
                  defaults=_c_defaults(record), count=count, members=members, package=record.package,
                  subfolder=record.subfolder, name=record.name)


def _header_paths(interfaces: list[model.Interface], ext: str) -> list[str]:
    return [f"{i.package}/{i.subfolder}/{i.name}.{ext}" for i in interfaces]


def generator_c(package: str, interfaces: list[model.Interface]) -> str:
    records = "".join(_generator_c_record(r) for i in interfaces for r in i.records)
    return render("generator_c.c.tmpl", package=package, includes=_includes(_header_paths(interfaces, "h")),
                  records=records)


def typesupport_c(package: str, interfaces: list[model.Interface]) -> str:
    handles = []
    for i in interfaces:
        for r in i.records:
            handles.append(render("typesupport_c_record.c.tmpl", c_name=r.c_name))
        if i.is_service:
            handles.append(render("typesupport_c_service.c.tmpl", c_name=i.c_name, package=i.package,
                                  name=i.name))
    return render("typesupport_c.c.tmpl", package=package, includes=_includes(_header_paths(interfaces, "h")),
                  handles="".join(handles))


# ---------------------------------------------------------------- C++ bindings


def _cpp_constants(record: model.Record) -> str:
    out = []
    for c in record.constants:
        if c.type.name == "string":
            out.append(f"  static constexpr const char* {c.name} = {literal(c.type, c.value)};\n")
        else:
            out.append(f"  static constexpr {c.type.cpp_type} {c.name} = {literal(c.type, c.value)};\n")
    if out:
        out.append("\n")
    return "".join(out)


def _cpp_fields(record: model.Record) -> str:
    out = []
    for f in record.record_fields:
        element = cpp_element(f.type)
        if f.array == model.ARRAY_SEQUENCE:
            out.append(f"  std::vector<{element}> {f.name};")
        elif f.array == model.ARRAY_FIXED:
            init = "{}" if f.type.is_number else ""
            out.append(f"  std::array<{element}, {f.size}> {f.name}{init};")
        elif f.type.is_bool:
            out.append(f"  bool {f.name} = false;")
        elif f.type.is_number:
            out.append(f"  {element} {f.name} = 0;")
        else:
            out.append(f"  {element} {f.name};")
    return "".join(line + "\n" for line in out)


def _set_defaults(record: model.Record) -> str:
    out = []
    for f in record.record_fields:
        n = f.name
        if f.array == model.ARRAY_SEQUENCE:
            out.append(f"{n}.clear();")
        elif f.array == model.ARRAY_FIXED:
            if f.type.is_bool:
                out.append(f"{n}.fill(false);")
            elif f.type.is_number:
                out.append(f"{n}.fill(0);")
            elif f.type.is_string:
                out.append(f"for (std::string& element : {n}) element.clear();")
            else:
                out.append(f"for (auto& element : {n}) element.SetDefaults();")
        elif f.type.message is not None:
            out.append(f"{n}.SetDefaults();")
        elif f.type.is_string:
            if f.default is None:
                out.append(f"{n}.clear();")
            else:
                out.append(f"{n}.assign({literal(f.type.primitive, f.default)}, "
                           f"{len(str(f.default).encode('utf-8'))});")
        elif f.type.is_bool:
            out.append(f"{n} = {literal(f.type.primitive, bool(f.default))};")
        else:
            value = f.default if f.default is not None else 0
            out.append(f"{n} = {literal(f.type.primitive, value)};")
    return "".join(f"  {line}\n" for line in out)


def _convert_lines(record: model.Record, to_c: bool) -> str:
    if record.is_empty:
        return "  // A record without fields has nothing to convert and takes any message.\n"
    out = []
    if to_c:
        out.append(f"const {record.name}& record = ::kestrun::primitives::MessageAs<{record.name}>(msg);")
        out.append(f"auto* c = static_cast<{record.c_name}*>(c_record);")
    else:
        out.append(f"{record.name}& record = ::kestrun::primitives::MessageAs<{record.name}>(msg);")
        out.append(f"const auto* c = static_cast<const {record.c_name}*>(c_record);")
    for f in record.record_fields:
        n = f.name
        t = f.type
        if f.array == model.ARRAY_SEQUENCE:
            if t.message:
                op = list_op(t.message, "to_C" if to_c else "from_C")
            else:
                op = f"::kestrun::primitives::{t.primitive.kind}__Sequence_{'to_C' if to_c else 'from_C'}"
            out.append(f"{op}(&c->{n}, record.{n});" if to_c else f"{op}(record.{n}, &c->{n});")
            continue
        index = "[i]" if f.array == model.ARRAY_FIXED else ""
        c_ref, r_ref = f"c->{n}{index}", f"record.{n}{index}"
        if t.message:
            line = (f"{type_support(t.message)}.AsCStruct(&{c_ref}, {r_ref});" if to_c
                    else f"{type_support(t.message)}.FromCStruct({r_ref}, &{c_ref});")
        elif t.is_string:
            line = (f"::kestrun::primitives::StringAsCStruct(&{c_ref}, {r_ref});" if to_c
                    else f"::kestrun::primitives::StringFromCStruct({r_ref}, &{c_ref});")
        elif t.is_bool and not to_c:
            line = f"{r_ref} = ::kestrun::primitives::BoolFromCStruct(&{c_ref});"
        else:
            line = f"{c_ref} = {r_ref};" if to_c else f"{r_ref} = {c_ref};"
        if f.array == model.ARRAY_FIXED:
            line = f"for (size_t i = 0; i < {f.size}; ++i) {line}"
        out.append(line)
    return "".join(f"  {line}\n" for line in out)


def has_new(record: model.Record) -> bool:
    """New<T> exists for every message type and for every service record with fields."""
    return record.subfolder == "msg" or not record.is_empty


def _cpp_record_decl(record: model.Record, element_types: set[model.MessageRef]) -> str:
    new_decl = ""
    if has_new(record):
        new_decl = f"\n// A new {record.name} with its defaults.\n{record.name} New{record.name}();\n"
    list_ops = ""
    if model.MessageRef(record.package, record.name) in element_types and record.subfolder == "msg":
        list_ops = render("cpp_list_ops.hpp.tmpl", name=record.name, c_name=record.c_name)
    return render("cpp_record.hpp.tmpl", full_name=record.full_name, name=record.name,
                  constants=_cpp_constants(record), fields=_cpp_fields(record), new_decl=new_decl,
                  list_ops=list_ops)


def cpp_header(interface: model.Interface, element_types: set[model.MessageRef]) -> str:
    records = "".join(_cpp_record_decl(r, element_types) for r in interface.records)
    service = ""
    if interface.is_service:
        service = render("cpp_service.hpp.tmpl", full_name=f"{interface.package}/srv/{interface.name}",
                         name=interface.name)
    base = f"{interface.package}/{interface.subfolder}/{interface.name}"
    return render(
        "cpp_header.hpp.tmpl", source=interface.source, guard=guard(base + ".hpp"),
        c_header=base + ".h", includes=_includes(f"{m.package}/msg/{m.name}.hpp" for m in interface.nested()),
        namespace=interface.cpp_namespace, records=records, service=service)


def _cpp_record_impl(record: model.Record, element_types: set[model.MessageRef]) -> str:
    new_def = ""
    if has_new(record):
        new_def = (f"\n{record.name} New{record.name}() {{\n  {record.name} record;\n"
                   f"  record.SetDefaults();\n  return record;\n}}\n")
    list_ops = ""
    if model.MessageRef(record.package, record.name) in element_types and record.subfolder == "msg":
        list_ops = render("cpp_list_ops.cc.tmpl", name=record.name, c_name=record.c_name)
    return render(
        "cpp_record.cc.tmpl", namespace=record.cpp_namespace, name=record.name, c_name=record.c_name,
        set_defaults=_set_defaults(record), new_def=new_def, as_c=_convert_lines(record, True),
        from_c=_convert_lines(record, False),
        new_expr=f"New{record.name}()" if has_new(record) else "", list_ops=list_ops)


def cpp_source(package: str, interfaces: list[model.Interface], element_types: set[model.MessageRef],
               part: int, parts: int) -> str:
    impls = []
    for i in interfaces:
        impls.extend(_cpp_record_impl(r, element_types) for r in i.records)
        if i.is_service:
            impls.append(render("cpp_service.cc.tmpl", namespace=i.cpp_namespace, name=i.name, c_name=i.c_name))
    return render("cpp_source.cc.tmpl", package=package, part=part + 1, parts=parts,
                  includes=_includes(_header_paths(interfaces, "hpp")), impls="".join(impls))


# ---------------------------------------------------------------- registration


def registration_order(interfaces: list[model.Interface]) -> list[tuple[str, str, str]]:
    """(map, name, C++ value) of every registration, in order, one entry per type.

    Message types in the byte order of their names; then every service with
    its request and response, in the byte order of the three names together.
    """
    messages = sorted((i for i in interfaces if not i.is_service), key=lambda i: i.name.encode())
    out = [("message", i.name, f"::{i.package}::msg::{i.name}TypeSupport") for i in messages]
    services = []
    for i in interfaces:
        if i.is_service:
            services.append(("service", i.name, f"::{i.package}::srv::{i.name}TypeSupport"))
            for r in i.records:
                services.append(("message", r.name, f"::{i.package}::srv::{r.name}TypeSupport"))
    out.extend(sorted(services, key=lambda e: e[1].encode()))
    return out


def register_header(package: str) -> str:
    return render("register_types.hpp.tmpl", package=package, guard=guard(f"{package}/register_types.hpp"))


def register_source(package: str, interfaces: list[model.Interface]) -> str:
    subfolder = {i.name: i.subfolder for i in interfaces}
    for i in interfaces:
        for r in i.records:
            subfolder[r.name] = i.subfolder
    lines = []
    for kind, name, value in registration_order(interfaces):
        call = "::kestrun::typemap::RegisterService" if kind == "service" else "::kestrun::typemap::RegisterMessage"
        lines.append(f'  {call}("{package}/{name}", {value});\n')
        lines.append(f'  {call}("{package}/{subfolder[name]}/{name}", {value});\n')
    return render("register_types.cc.tmpl", package=package, includes=_includes(_header_paths(interfaces, "hpp")),
                  registrations="".join(lines))


def register_all_header(header: str, namespace: str, packages: list[str]) -> str:
    return render("register_all.h.tmpl", guard=guard(header), namespace=namespace,
                  packages=", ".join(packages) if packages else "none")


def register_all_source(header: str, namespace: str, packages: list[str]) -> str:
    return render("register_all.cc.tmpl", header=header, namespace=namespace,
                  includes=_includes(f"{p}/register_types.hpp" for p in packages),
                  calls="".join(f"  ::{p}::RegisterTypes();\n" for p in packages))


def types_test_source(test_header: str, records: list[model.Record], interfaces: list[model.Interface],
                      part: int, parts: int) -> str:
    c_only = []
    for r in records:
        names = [f.name for f in r.fields if f.c_only]
        if names:
            quoted = ", ".join(f'"{n}"' for n in names)
            c_only.append(f"\ntemplate <>\nstruct COnlyMembers<{r.cpp_name}> {{\n"
                          f"  static std::vector<std::string> Names() {{ return {{{quoted}}}; }}\n}};\n")
    return render("types_test.cc.tmpl", part=part + 1, parts=parts, test_header=test_header,
                  includes=_includes(_header_paths(interfaces, "hpp")), c_only="".join(c_only),
                  types="".join(f"    {r.cpp_name},\n" for r in records).rstrip(",\n") + "\n")
