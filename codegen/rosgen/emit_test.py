import os
import pathlib
import tempfile
import time
import unittest

from rosgen import build, emit, model, parser

TESTDATA = pathlib.Path(__file__).resolve().parent.parent / "testdata"


def interface(package: str, kind: str, name: str, text: str = "") -> model.Interface:
    return parser.parse_text(text, package, kind, name, f"{package}/{kind}/{name}.{kind}")


class LiteralTest(unittest.TestCase):
    def test_literals(self):
        p = model.PRIMITIVES
        cases = [
            (p["int8"], -128, "-128"),
            (p["int32"], -(2**31), "(-2147483647 - 1)"),
            (p["int32"], 7, "7"),
            (p["uint32"], 2**32 - 1, "4294967295u"),
            (p["int64"], -(2**63), "(INT64_C(-9223372036854775807) - 1)"),
            (p["int64"], 5, "INT64_C(5)"),
            (p["uint64"], 2**64 - 1, "UINT64_C(18446744073709551615)"),
            (p["bool"], True, "true"),
            (p["float32"], 1.5, "1.5f"),
            (p["float32"], 3.0, "3.0f"),
            (p["float64"], -2.25e-3, "-0.00225"),
            (p["float64"], 1e300, "1e+300"),
            (p["string"], 'say "hi"\\', '"say \\"hi\\"\\\\"'),
            (p["string"], "tab\there\x00é", '"tab\\011here\\000\\303\\251"'),
        ]
        for primitive, value, want in cases:
            with self.subTest(value=value):
                self.assertEqual(emit.literal(primitive, value), want)


class RegistrationOrderTest(unittest.TestCase):
    def test_messages_then_services_by_byte_order_of_all_three_names(self):
        interfaces = [
            interface("p", "msg", "Zone"),
            interface("p", "msg", "Arm"),
            interface("p", "msg", "ArmZ"),
            interface("p", "msg", "Armb"),
            interface("p", "srv", "CheckIKSolutionsParallel", "---"),
            interface("p", "srv", "CheckIKSolutions", "---"),
            interface("p", "srv", "ArmdhParas", "---"),
            interface("p", "srv", "ArmUpdatePlanSceneMap", "---"),
        ]
        order = [(kind, name) for kind, name, _ in emit.registration_order(interfaces)]
        self.assertEqual(order, [
            ("message", "Arm"), ("message", "ArmZ"), ("message", "Armb"), ("message", "Zone"),
            ("service", "ArmUpdatePlanSceneMap"),
            ("message", "ArmUpdatePlanSceneMap_Request"), ("message", "ArmUpdatePlanSceneMap_Response"),
            ("service", "ArmdhParas"), ("message", "ArmdhParas_Request"), ("message", "ArmdhParas_Response"),
            ("service", "CheckIKSolutions"),
            ("service", "CheckIKSolutionsParallel"),
            ("message", "CheckIKSolutionsParallel_Request"), ("message", "CheckIKSolutionsParallel_Response"),
            ("message", "CheckIKSolutions_Request"), ("message", "CheckIKSolutions_Response"),
        ])

    def test_every_type_registers_under_both_keys(self):
        source = emit.register_source("p", [interface("p", "msg", "A"), interface("p", "srv", "S", "---")])
        self.assertEqual([line.strip() for line in source.splitlines() if "::kestrun::typemap::" in line], [
            '::kestrun::typemap::RegisterMessage("p/A", ::p::msg::ATypeSupport);',
            '::kestrun::typemap::RegisterMessage("p/msg/A", ::p::msg::ATypeSupport);',
            '::kestrun::typemap::RegisterService("p/S", ::p::srv::STypeSupport);',
            '::kestrun::typemap::RegisterService("p/srv/S", ::p::srv::STypeSupport);',
            '::kestrun::typemap::RegisterMessage("p/S_Request", ::p::srv::S_RequestTypeSupport);',
            '::kestrun::typemap::RegisterMessage("p/srv/S_Request", ::p::srv::S_RequestTypeSupport);',
            '::kestrun::typemap::RegisterMessage("p/S_Response", ::p::srv::S_ResponseTypeSupport);',
            '::kestrun::typemap::RegisterMessage("p/srv/S_Response", ::p::srv::S_ResponseTypeSupport);',
        ])


class PackageTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.root = pathlib.Path(self.tmp.name)

    def tearDown(self):
        self.tmp.cleanup()

    def define(self, rel: str, text: str) -> str:
        path = self.root / "defs" / rel
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)
        return str(path)

    def test_list_operations_only_for_types_used_as_list_elements(self):
        item = self.define("a/msg/Item.msg", "int32 x\n")
        alone = self.define("a/msg/Alone.msg", "int32 x\n")
        fixed = self.define("a/msg/InFixedArray.msg", "int32 x\n")
        user = self.define("b/msg/User.msg", "a/Item[] items\na/InFixedArray[2] pair\na/Alone one\n")
        files = build.package_files("a", [item, alone, fixed], [user], parts=1)
        self.assertIn("CloneItemSlice", files["a/msg/Item.hpp"])
        self.assertIn("Item__Sequence_to_C", files["a/a__bindings_0.cc"])
        for name in ["Alone", "InFixedArray"]:
            self.assertNotIn(f"Clone{name}Slice", files[f"a/msg/{name}.hpp"])
        # Without the user among the scanned definitions, nothing marks Item.
        self.assertNotIn("CloneItemSlice", build.package_files("a", [item], [], parts=1)["a/msg/Item.hpp"])

    def test_parts_share_out_every_type(self):
        defs = [self.define(f"a/msg/T{i}.msg", "int32 x\n") for i in range(7)]
        files = build.package_files("a", defs, [], parts=3)
        bodies = [files[f"a/a__bindings_{k}.cc"] for k in range(3)]
        for i in range(7):
            self.assertEqual(sum(f"T{i}::SetDefaults()" in body for body in bodies), 1, i)

    def test_reference_errors(self):
        cases = [
            ({"a/msg/A.msg": "Missing m\n"}, "field m names the unknown type a/Missing"),
            ({"a/msg/A.msg": "A self\n"}, "type contains itself: a/A -> a/A"),
            ({"a/msg/A.msg": "B b\n", "a/msg/B.msg": "A[] list\n"}, "type contains itself"),
            ({"a/msg/A.msg": "b/Other o\n"}, "unknown type b/Other"),
        ]
        for definitions, message in cases:
            with self.subTest(message=message):
                paths = [self.define(rel, text) for rel, text in definitions.items()]
                with self.assertRaisesRegex(build.GenerationError, message):
                    build.package_files("a", paths, [], parts=1)
                for path in paths:
                    os.remove(path)

    def test_definition_of_another_package_is_refused(self):
        other = self.define("b/msg/B.msg", "int32 x\n")
        with self.assertRaisesRegex(build.GenerationError, "not in package a"):
            build.package_files("a", [other], [], parts=1)

    def test_write_leaves_unchanged_files_alone(self):
        out = self.root / "out"
        build.write(out, {"x/a.h": "one\n", "x/b.h": "two\n"})
        past = time.time() - 100
        os.utime(out / "x/a.h", (past, past))
        os.utime(out / "x/b.h", (past, past))
        build.write(out, {"x/a.h": "one\n", "x/b.h": "changed\n"})
        self.assertEqual((out / "x/a.h").stat().st_mtime, past)
        self.assertNotEqual((out / "x/b.h").stat().st_mtime, past)
        self.assertEqual((out / "x/b.h").read_text(), "changed\n")

    def test_types_test_parts_hold_every_record_once(self):
        files = build.types_test_files("t", "tests/ros_types_test.h", 2, [
            ("kestrun_test_msgs", sorted(str(p) for p in (TESTDATA / "kestrun_test_msgs").glob("*/*.*"))),
        ])
        text = "".join(files[f"t_types_test_{k}.cc"] for k in range(2))
        for record in ["msg::AllKinds", "srv::Check_Request", "srv::Check_Response", "srv::Idle_Request"]:
            self.assertEqual(text.count(f"::kestrun_test_msgs::{record},") + text.count(f"::kestrun_test_msgs::{record}\n"),
                             1, record)
        self.assertIn('struct COnlyMembers<::kestrun_test_msgs::srv::Check_Request>', text)
        self.assertIn('return {"goal_index", "constrained"};', text)


class CatalogueTest(unittest.TestCase):
    def test_element_types_of_the_robot_catalogue(self):
        humble = TESTDATA.parent.parent / "humble_msgs"
        definitions = sorted(str(p) for p in humble.glob("*/*/*.*") if p.suffix in (".msg", ".srv"))
        elements = build.element_types(build.load(definitions))
        self.assertEqual(
            sorted(e.name for e in elements if e.package == "quorin_protocol"),
            ["Bbox", "BoardStatus", "CommonNavigation", "DectObject2D", "DynamicObstacle", "Object", "Point2D",
             "PointCloudWithCategory", "Trash", "TrashInfo"])
        for package, name in [("geometry_msgs", "Point"), ("geometry_msgs", "Pose"), ("geometry_msgs", "Pose2D"),
                              ("geometry_msgs", "Polygon"), ("geometry_msgs", "PoseStamped"),
                              ("sensor_msgs", "PointCloud2"), ("diagnostic_msgs", "KeyValue")]:
            self.assertIn(model.MessageRef(package, name), elements)


if __name__ == "__main__":
    unittest.main()
