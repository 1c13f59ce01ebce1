"""Parser of .msg and .srv definition files.

A definition holds one declaration per line; '#' starts a comment. A .srv
file holds a request and a response separated by a line "---".

    int32 count                 field
    float64[36] covariance      fixed array
    string[] names              unbounded sequence
    uint8[<=8] bytes            bounded sequence
    string<=10 label            bounded string
    geometry_msgs/Pose pose     message of another package
    Trash trash                 message of the same package
    float64 w 1.0               declared default
    uint8 MODE_AUTO=2           constant

An own-line comment "# @c_only" right before a field declares a member that
exists in the C record (and so on the wire) but not in the record.
"""

from __future__ import annotations

import math
import pathlib
import re
from typing import Optional

from . import model

C_ONLY_ANNOTATION = re.compile(r"^#\s*@c_only\s*$")
PACKAGE_NAME = re.compile(r"^[a-z][a-z0-9_]*$")
TYPE_NAME = re.compile(r"^[A-Z][A-Za-z0-9]*$")
FIELD_NAME = re.compile(r"^[a-z][a-z0-9_]*$")
CONSTANT_NAME = re.compile(r"^[A-Z][A-Z0-9_]*$")
TYPE_TOKEN = re.compile(
    r"^(?:(?P<package>[^/\s\[<]+)/)?(?P<base>[A-Za-z][A-Za-z0-9_]*)"
    r"(?:<=(?P<string_bound>[0-9]+))?"
    r"(?:\[(?P<array>(?:<=)?[0-9]*)\])?$"
)
FLOAT32_MAX = 3.4028234663852886e38

# Names that C or C++ reserve (keywords, alternative tokens, and macros that
# the GNU C dialect predefines): a member of that name would not compile.
RESERVED = frozenset(
    """alignas alignof and and_eq asm auto bitand bitor bool break case catch char char8_t char16_t
    char32_t class compl concept const consteval constexpr constinit const_cast continue co_await
    co_return co_yield decltype default delete do double dynamic_cast else enum explicit export
    extern false float for friend goto if inline int long mutable namespace new noexcept not not_eq
    nullptr operator or or_eq private protected public register reinterpret_cast requires restrict
    return short signed sizeof static static_assert static_cast struct switch template this
    thread_local throw true try typedef typeid typename union unsigned using virtual void volatile
    wchar_t while xor xor_eq linux unix i386 errno""".split()
)

# Macros of the standard C headers that the generated code includes: a
# constant of that name would be replaced by the macro's value.
RESERVED_CONSTANTS = frozenset(
    """INT8_MIN INT8_MAX INT16_MIN INT16_MAX INT32_MIN INT32_MAX INT64_MIN INT64_MAX UINT8_MAX
    UINT16_MAX UINT32_MAX UINT64_MAX INTMAX_MIN INTMAX_MAX UINTMAX_MAX INTPTR_MIN INTPTR_MAX
    UINTPTR_MAX PTRDIFF_MIN PTRDIFF_MAX SIZE_MAX SIG_ATOMIC_MIN SIG_ATOMIC_MAX WCHAR_MIN WCHAR_MAX
    WINT_MIN WINT_MAX CHAR_BIT CHAR_MIN CHAR_MAX SCHAR_MIN SCHAR_MAX UCHAR_MAX SHRT_MIN SHRT_MAX
    USHRT_MAX INT_MIN INT_MAX UINT_MAX LONG_MIN LONG_MAX ULONG_MAX LLONG_MIN LLONG_MAX ULLONG_MAX
    MB_LEN_MAX EOF NULL BUFSIZ FILENAME_MAX EXIT_SUCCESS EXIT_FAILURE RAND_MAX INFINITY NAN
    HUGE_VAL EDOM ERANGE EILSEQ""".split()
)


class DefinitionError(Exception):
    """A definition file that cannot be generated; the text names file and line."""


def _strip_comment(text: str) -> str:
    """Removes a '#' comment, leaving '#' inside quotes alone."""
    quote = None
    escaped = False
    for i, ch in enumerate(text):
        if escaped:
            escaped = False
        elif ch == "\\" and quote:
            escaped = True
        elif quote:
            if ch == quote:
                quote = None
        elif ch in "\"'":
            quote = ch
        elif ch == "#":
            return text[:i]
    return text


def _unquote(text: str) -> str:
    if len(text) >= 2 and text[0] == text[-1] and text[0] in "\"'":
        body = text[1:-1]
        out = []
        i = 0
        escapes = {"\\": "\\", "'": "'", '"': '"', "n": "\n", "t": "\t"}
        while i < len(body):
            ch = body[i]
            if ch == "\\" and i + 1 < len(body) and body[i + 1] in escapes:
                out.append(escapes[body[i + 1]])
                i += 2
                continue
            if ch == text[0]:
                raise ValueError("unescaped quote inside a quoted text")
            out.append(ch)
            i += 1
        return "".join(out)
    return text


def parse_value(primitive: model.Primitive, text: str, string_bound: int = 0) -> model.Value:
    """A constant's or default's value text as a value of the primitive type."""
    text = text.strip()
    if primitive.name == "string":
        value = _unquote(text)
        if string_bound and len(value.encode("utf-8")) > string_bound:
            raise ValueError(f"text longer than the bound {string_bound}")
        return value
    if not text:
        raise ValueError("missing value")
    if primitive.name == "bool":
        if text in ("true", "True", "1"):
            return True
        if text in ("false", "False", "0"):
            return False
        raise ValueError(f"{text!r} is not a boolean")
    if primitive.int_range is not None:
        if re.fullmatch(r"[+-]?0[xX][0-9a-fA-F]+", text):
            value = int(text, 16)
        elif re.fullmatch(r"[+-]?[0-9]+", text):
            value = int(text, 10)
        else:
            raise ValueError(f"{text!r} is not an integer")
        lo, hi = primitive.int_range
        if not lo <= value <= hi:
            raise ValueError(f"{value} is outside the range of {primitive.name}")
        return value
    try:
        value = float(text)
    except ValueError:
        raise ValueError(f"{text!r} is not a number") from None
    if not math.isfinite(value):
        raise ValueError(f"{text!r} is not a finite number")
    if primitive.name == "float32" and abs(value) > FLOAT32_MAX:
        raise ValueError(f"{value} is outside the range of float32")
    return value


def _parse_type(token: str, own_package: str) -> tuple[model.FieldType, str, int]:
    """A type token as (element type, array kind, size or bound)."""
    m = TYPE_TOKEN.match(token)
    if not m:
        raise ValueError(f"malformed type {token!r}")
    package, base, string_bound, array = m.group("package", "base", "string_bound", "array")
    if package is not None:
        if not PACKAGE_NAME.match(package) or not TYPE_NAME.match(base) or string_bound is not None:
            raise ValueError(f"malformed type {token!r}")
        element = model.FieldType(message=model.MessageRef(package, base))
    elif base in model.PRIMITIVES:
        bound = 0
        if string_bound is not None:
            if base != "string":
                raise ValueError(f"only string takes a bound: {token!r}")
            bound = int(string_bound)
            if bound == 0:
                raise ValueError(f"string bound must be positive: {token!r}")
        element = model.FieldType(primitive=model.PRIMITIVES[base], string_bound=bound)
    elif TYPE_NAME.match(base) and string_bound is None:
        element = model.FieldType(message=model.MessageRef(own_package, base))
    else:
        raise ValueError(f"unknown type {token!r}")
    if array is None:
        return element, model.ARRAY_NONE, 0
    if array == "":
        return element, model.ARRAY_SEQUENCE, 0
    if array.startswith("<="):
        if array == "<=":
            raise ValueError(f"malformed bound in {token!r}")
        bound = int(array[2:])
        if bound == 0:
            raise ValueError(f"sequence bound must be positive: {token!r}")
        return element, model.ARRAY_SEQUENCE, bound
    size = int(array)
    if size == 0:
        raise ValueError(f"fixed array size must be positive: {token!r}")
    return element, model.ARRAY_FIXED, size


def _check_member_name(name: str, pattern: re.Pattern, what: str) -> None:
    if not pattern.match(name) or "__" in name or name.endswith("_"):
        raise ValueError(f"invalid {what} name {name!r}")
    if name in RESERVED or name in RESERVED_CONSTANTS:
        raise ValueError(f"{what} name {name!r} is reserved in C or C++")


def _parse_block(lines: list[tuple[int, str]], record: model.Record, source: str) -> None:
    names: set[str] = set()
    c_only_line: Optional[int] = None
    for lineno, raw in lines:
        stripped = raw.strip()
        try:
            if stripped.startswith("#") or not stripped:
                if c_only_line is not None:
                    break
                if C_ONLY_ANNOTATION.match(stripped):
                    c_only_line = lineno
                continue
            type_token, rest = (re.split(r"\s+", stripped, maxsplit=1) + [""])[:2]
            element, array, size = _parse_type(type_token, record.package)
            constant = re.match(r"^([A-Za-z_][A-Za-z0-9_]*)\s*=(.*)$", rest)
            if constant:
                if c_only_line is not None:
                    break
                name, value_text = constant.group(1), constant.group(2)
                _check_member_name(name, CONSTANT_NAME, "constant")
                if element.primitive is None or array != model.ARRAY_NONE or element.string_bound:
                    raise ValueError(f"constant {name} must have a primitive type")
                if element.primitive.name != "string":
                    value_text = _strip_comment(value_text)
                value = parse_value(element.primitive, value_text)
                if name in names:
                    raise ValueError(f"{name} declared twice")
                names.add(name)
                record.constants.append(model.Constant(name, element.primitive, value))
                continue
            name, default_text = (re.split(r"\s+", _strip_comment(rest).strip(), maxsplit=1) + [""])[:2]
            if not name:
                raise ValueError(f"field of type {type_token} has no name")
            _check_member_name(name, FIELD_NAME, "field")
            if name in names:
                raise ValueError(f"{name} declared twice")
            names.add(name)
            default = None
            if default_text:
                if element.primitive is None:
                    raise ValueError(f"field {name}: a message field takes no default")
                if array != model.ARRAY_NONE:
                    raise ValueError(f"field {name}: defaults of arrays and sequences are not supported")
                default = parse_value(element.primitive, default_text, element.string_bound)
            record.fields.append(
                model.Field(name, element, array, size, default, c_only=c_only_line is not None))
            c_only_line = None
        except ValueError as e:
            raise DefinitionError(f"{source}:{lineno}: {e}") from None
    if c_only_line is not None:
        raise DefinitionError(f"{source}:{c_only_line}: '# @c_only' must stand right before a field")


def parse_text(text: str, package: str, subfolder: str, name: str, source: str) -> model.Interface:
    """Parses the text of one definition file."""
    if not PACKAGE_NAME.match(package):
        raise DefinitionError(f"{source}: invalid package name {package!r}")
    if subfolder not in ("msg", "srv"):
        raise DefinitionError(f"{source}: a definition lives in a msg or srv folder")
    if not TYPE_NAME.match(name):
        raise DefinitionError(f"{source}: invalid type name {name!r}")
    lines = list(enumerate(text.splitlines(), start=1))
    separators = [i for i, (_, line) in enumerate(lines) if line.strip() == "---"]
    if subfolder == "msg":
        if separators:
            raise DefinitionError(f"{source}:{lines[separators[0]][0]}: '---' in a message definition")
        record = model.Record(package, subfolder, name, [], [])
        _parse_block(lines, record, source)
        return model.Interface(package, subfolder, name, source, [record])
    if len(separators) != 1:
        raise DefinitionError(f"{source}: a service definition needs exactly one '---' line")
    cut = separators[0]
    request = model.Record(package, subfolder, f"{name}_Request", [], [])
    response = model.Record(package, subfolder, f"{name}_Response", [], [])
    _parse_block(lines[:cut], request, source)
    _parse_block(lines[cut + 1:], response, source)
    return model.Interface(package, subfolder, name, source, [request, response])


def parse_file(path: str | pathlib.Path, package: Optional[str] = None) -> model.Interface:
    """Parses <...>/<package>/<msg|srv>/<Name>.<msg|srv>; the package defaults to the folder name."""
    path = pathlib.Path(path)
    if package is None:
        package = path.parent.parent.name
    subfolder = path.parent.name
    if path.suffix != f".{subfolder}":
        raise DefinitionError(f"{path}: a .{subfolder} file is expected in a {subfolder} folder")
    source = f"{package}/{subfolder}/{path.name}"
    try:
        text = path.read_text(encoding="utf-8")
    except (OSError, UnicodeDecodeError) as e:
        raise DefinitionError(f"{source}: {e}") from None
    return parse_text(text, package, subfolder, path.stem, source)
