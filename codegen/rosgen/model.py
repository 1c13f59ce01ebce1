"""The parsed form of .msg and .srv definitions."""

from __future__ import annotations

import dataclasses
from typing import Optional, Union


@dataclasses.dataclass(frozen=True)
class Primitive:
    """A primitive ROS type and how each layer spells it."""

    name: str  # ROS spelling: "float64"
    c_type: str  # C member type
    cpp_type: str  # record field type
    type_id: str  # ros_TypeId enumerator
    c_sequence: str  # C list record of this element type
    kind: str  # ::kestrun::primitives::<Kind>__Sequence_to_C
    # Inclusive value range of integers; None for other kinds.
    int_range: Optional[tuple[int, int]] = None


def _int(name: str, bits: int, signed: bool, type_id: str, seq: str, kind: str) -> Primitive:
    c_type = f"{'' if signed else 'u'}int{bits}_t"
    lo, hi = (-(1 << (bits - 1)), (1 << (bits - 1)) - 1) if signed else (0, (1 << bits) - 1)
    return Primitive(name, c_type, c_type, type_id, f"rosidl_runtime_c__{seq}__Sequence", kind, (lo, hi))


# byte, char and uint8 share the C member and the record field (uint8_t);
# byte keeps its own kind (an octet) in the member table and its own C list.
PRIMITIVES: dict[str, Primitive] = {
    p.name: p
    for p in [
        Primitive("bool", "bool", "bool", "ros_TYPE_BOOL", "rosidl_runtime_c__boolean__Sequence", "Bool"),
        _int("byte", 8, False, "ros_TYPE_BYTE", "octet", "Byte"),
        _int("char", 8, False, "ros_TYPE_UINT8", "uint8", "Uint8"),
        _int("int8", 8, True, "ros_TYPE_INT8", "int8", "Int8"),
        _int("uint8", 8, False, "ros_TYPE_UINT8", "uint8", "Uint8"),
        _int("int16", 16, True, "ros_TYPE_INT16", "int16", "Int16"),
        _int("uint16", 16, False, "ros_TYPE_UINT16", "uint16", "Uint16"),
        _int("int32", 32, True, "ros_TYPE_INT32", "int32", "Int32"),
        _int("uint32", 32, False, "ros_TYPE_UINT32", "uint32", "Uint32"),
        _int("int64", 64, True, "ros_TYPE_INT64", "int64", "Int64"),
        _int("uint64", 64, False, "ros_TYPE_UINT64", "uint64", "Uint64"),
        Primitive("float32", "float", "float", "ros_TYPE_FLOAT32", "rosidl_runtime_c__float__Sequence", "Float32"),
        Primitive("float64", "double", "double", "ros_TYPE_FLOAT64", "rosidl_runtime_c__double__Sequence", "Float64"),
        Primitive("string", "rosidl_runtime_c__String", "std::string", "ros_TYPE_STRING",
                  "rosidl_runtime_c__String__Sequence", "String"),
    ]
}


@dataclasses.dataclass(frozen=True)
class MessageRef:
    """A nested message type: package and type name."""

    package: str
    name: str

    @property
    def full_name(self) -> str:
        return f"{self.package}/{self.name}"

    @property
    def c_name(self) -> str:
        return f"{self.package}__msg__{self.name}"

    @property
    def cpp_name(self) -> str:
        return f"::{self.package}::msg::{self.name}"


@dataclasses.dataclass(frozen=True)
class FieldType:
    """The element type of a field: a primitive (possibly a bounded string) or a message."""

    primitive: Optional[Primitive] = None
    string_bound: int = 0  # string<=N; 0 when unbounded
    message: Optional[MessageRef] = None

    @property
    def is_string(self) -> bool:
        return self.primitive is not None and self.primitive.name == "string"

    @property
    def is_bool(self) -> bool:
        return self.primitive is not None and self.primitive.name == "bool"

    @property
    def is_number(self) -> bool:
        return self.primitive is not None and not self.is_string

    def ros_spelling(self) -> str:
        if self.message is not None:
            return self.message.full_name
        if self.is_string and self.string_bound:
            return f"string<={self.string_bound}"
        return self.primitive.name


ARRAY_NONE = "none"
ARRAY_FIXED = "fixed"
ARRAY_SEQUENCE = "sequence"

Value = Union[bool, int, float, str]


@dataclasses.dataclass
class Field:
    name: str
    type: FieldType
    array: str = ARRAY_NONE
    size: int = 0  # element count of a fixed array, bound of a bounded sequence, else 0
    default: Optional[Value] = None  # declared default of a single value
    c_only: bool = False  # in the C record and on the wire, not in the record


@dataclasses.dataclass
class Constant:
    name: str
    type: Primitive
    value: Value


@dataclasses.dataclass
class Record:
    """One C record and its binding: a message, or a service's request or response."""

    package: str
    subfolder: str  # "msg" or "srv"
    name: str  # "Trash", "CloudInfer_Request"
    fields: list[Field]
    constants: list[Constant]

    @property
    def full_name(self) -> str:
        return f"{self.package}/{self.subfolder}/{self.name}"

    @property
    def c_name(self) -> str:
        return f"{self.package}__{self.subfolder}__{self.name}"

    @property
    def cpp_namespace(self) -> str:
        return f"{self.package}::{self.subfolder}"

    @property
    def cpp_name(self) -> str:
        return f"::{self.package}::{self.subfolder}::{self.name}"

    @property
    def record_fields(self) -> list[Field]:
        """The fields that the record holds (C-only members excluded)."""
        return [f for f in self.fields if not f.c_only]

    @property
    def is_empty(self) -> bool:
        """No field at all: the C record holds only the placeholder member."""
        return not self.fields


@dataclasses.dataclass
class Interface:
    """One definition file: a message, or a service with its two records."""

    package: str
    subfolder: str
    name: str
    source: str  # "quorin_protocol/srv/CloudInfer.srv", for banners and messages
    records: list[Record]

    @property
    def is_service(self) -> bool:
        return self.subfolder == "srv"

    @property
    def c_name(self) -> str:
        return f"{self.package}__{self.subfolder}__{self.name}"

    @property
    def cpp_namespace(self) -> str:
        return f"{self.package}::{self.subfolder}"

    def nested(self) -> list[MessageRef]:
        """Every message type that a field of this interface names, sorted, once each."""
        refs = {f.type.message for r in self.records for f in r.fields if f.type.message is not None}
        return sorted(refs, key=lambda m: (m.package, m.name))
