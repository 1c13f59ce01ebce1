#!/usr/bin/env python3
"""Generates the C layout and C++ bindings of ROS 2 interface definitions.

  generate_ros_interfaces.py package --package P --root DIR --parts N \
      --definitions P/msg/A.msg P/srv/B.srv ... [--scan OTHER.msg ...]
    writes, under DIR: P/msg/A.h and A.hpp per definition, the package's two C
    sources (P/P__rosidl_generator_c.c, P/P__rosidl_typesupport_c.c), N C++
    sources (P/P__bindings_<k>.cc) and its registration (P/register_types.hpp,
    P/P__register_types.cc).
    --scan names the definitions of other packages: the nested types must
    exist there or in P, and a type of P that any of them uses as a list
    element gets its list operations.

  generate_ros_interfaces.py register-all --root DIR --prefix NAME --namespace NS --packages P1 P2 ...
    writes NAME_register_all.h and .cc: NS::RegisterAllRosTypes() registers
    the packages in the given order.

  generate_ros_interfaces.py types-test --root DIR --prefix NAME --test-header H --parts N \
      --package P1 FILES... --package P2 FILES...
    writes NAME_types_test_<k>.cc: the typed suite of H instantiated over every
    record type of the packages, in N parts.
"""

import argparse
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))

from rosgen import build, parser  # noqa: E402


def main(argv: list[str]) -> int:
    args = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = args.add_subparsers(dest="command", required=True)
    p = sub.add_parser("package")
    p.add_argument("--package", required=True)
    p.add_argument("--root", required=True)
    p.add_argument("--parts", type=int, required=True)
    p.add_argument("--definitions", nargs="+", required=True)
    p.add_argument("--scan", nargs="*", default=[])
    r = sub.add_parser("register-all")
    r.add_argument("--root", required=True)
    r.add_argument("--prefix", required=True)
    r.add_argument("--namespace", required=True)
    r.add_argument("--packages", nargs="*", default=[])
    t = sub.add_parser("types-test")
    t.add_argument("--root", required=True)
    t.add_argument("--prefix", required=True)
    t.add_argument("--test-header", required=True)
    t.add_argument("--parts", type=int, required=True)
    t.add_argument("--package", nargs="+", action="append", default=[], metavar=("NAME", "FILE"))
    opts = args.parse_args(argv)
    try:
        if opts.command in ("package", "types-test") and opts.parts < 1:
            raise build.GenerationError("--parts must be at least 1")
        if opts.command == "package":
            files = build.package_files(opts.package, opts.definitions, opts.scan, opts.parts)
        elif opts.command == "register-all":
            files = build.register_all_files(opts.prefix, opts.namespace, opts.packages)
        else:
            packages = [(entry[0], entry[1:]) for entry in opts.package]
            files = build.types_test_files(opts.prefix, opts.test_header, opts.parts, packages)
    except (parser.DefinitionError, build.GenerationError) as e:
        print(f"error: {e}", file=sys.stderr)
        return 1
    build.write(opts.root, build.tidy(files))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
