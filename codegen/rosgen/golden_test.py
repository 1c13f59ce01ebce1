"""Compares generated files with the copies checked in under testdata/golden.

Run with KESTRUN_UPDATE_GOLDENS=1 to rewrite the copies after an intended
change of the generator; the diff then shows the change in review.
"""

import difflib
import os
import pathlib
import unittest

from rosgen import build

CODEGEN = pathlib.Path(__file__).resolve().parent.parent
REPO = CODEGEN.parent
GOLDEN = CODEGEN / "testdata" / "golden"

# (package, definitions, scanned definitions, parts, files compared)
CASES = [
    ("quorin_protocol", [REPO / "humble_msgs/quorin_protocol/srv/CloudInfer.srv"], [], 1,
     ["quorin_protocol/srv/CloudInfer.h", "quorin_protocol/srv/CloudInfer.hpp"]),
    ("kestrun_test_base", sorted((CODEGEN / "testdata/kestrun_test_base/msg").glob("*.msg")),
     sorted((CODEGEN / "testdata/kestrun_test_msgs").glob("*/*.*")), 2,
     ["kestrun_test_base/msg/Quat.h", "kestrun_test_base/msg/Thing.hpp",
      "kestrun_test_base/kestrun_test_base__rosidl_generator_c.c",
      "kestrun_test_base/kestrun_test_base__rosidl_typesupport_c.c",
      "kestrun_test_base/kestrun_test_base__bindings_1.cc",
      "kestrun_test_base/kestrun_test_base__register_types.cc"]),
    ("kestrun_test_msgs", sorted((CODEGEN / "testdata/kestrun_test_msgs").glob("*/*.*")),
     sorted((CODEGEN / "testdata/kestrun_test_base/msg").glob("*.msg")), 1,
     ["kestrun_test_msgs/msg/AllKinds.h", "kestrun_test_msgs/srv/Check.hpp"]),
]


class GoldenTest(unittest.TestCase):
    def test_generated_files_match_goldens(self):
        update = os.environ.get("KESTRUN_UPDATE_GOLDENS") == "1"
        for package, definitions, scan, parts, compared in CASES:
            files = build.tidy(build.package_files(package, [str(d) for d in definitions], [str(s) for s in scan],
                                                   parts))
            for rel in compared:
                with self.subTest(file=rel):
                    golden = GOLDEN / rel
                    if update:
                        golden.parent.mkdir(parents=True, exist_ok=True)
                        golden.write_text(files[rel], encoding="utf-8")
                        continue
                    want = golden.read_text(encoding="utf-8")
                    if files[rel] != want:
                        diff = "".join(difflib.unified_diff(want.splitlines(True), files[rel].splitlines(True),
                                                            f"golden/{rel}", f"generated/{rel}"))
                        self.fail(f"generated {rel} differs from its golden copy "
                                  f"(KESTRUN_UPDATE_GOLDENS=1 rewrites it):\n{diff}")


if __name__ == "__main__":
    unittest.main()
