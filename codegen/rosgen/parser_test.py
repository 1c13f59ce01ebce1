import pathlib
import tempfile
import unittest

from rosgen import model, parser


def parse_msg(text: str) -> model.Record:
    return parser.parse_text(text, "pkg", "msg", "T", "pkg/msg/T.msg").records[0]


class FieldTest(unittest.TestCase):
    def test_declarations(self):
        # (line, name, ROS spelling of the element, array kind, size, default, C-only)
        cases = [
            ("int32 count", "count", "int32", model.ARRAY_NONE, 0, None),
            ("bool   flag\t# a comment", "flag", "bool", model.ARRAY_NONE, 0, None),
            ("float64[36] covariance", "covariance", "float64", model.ARRAY_FIXED, 36, None),
            ("string[] names", "names", "string", model.ARRAY_SEQUENCE, 0, None),
            ("uint8[<=8] bytes", "bytes", "uint8", model.ARRAY_SEQUENCE, 8, None),
            ("string<=10 label", "label", "string<=10", model.ARRAY_NONE, 0, None),
            ("string<=4[<=2] tags", "tags", "string<=4", model.ARRAY_SEQUENCE, 2, None),
            ("geometry_msgs/Pose pose", "pose", "geometry_msgs/Pose", model.ARRAY_NONE, 0, None),
            ("Trash[] trashes", "trashes", "pkg/Trash", model.ARRAY_SEQUENCE, 0, None),
            ("float64 w 1.0", "w", "float64", model.ARRAY_NONE, 0, 1.0),
            ("int8 low -128", "low", "int8", model.ARRAY_NONE, 0, -128),
            ("uint64 big 18446744073709551615", "big", "uint64", model.ARRAY_NONE, 0, 2**64 - 1),
            ("byte mask 0x7f", "mask", "byte", model.ARRAY_NONE, 0, 0x7F),
            ("bool on true", "on", "bool", model.ARRAY_NONE, 0, True),
            ("bool off False", "off", "bool", model.ARRAY_NONE, 0, False),
            ('string s "a # b" # comment', "s", "string", model.ARRAY_NONE, 0, "a # b"),
            ("string q 'it\\''", "q", "string", model.ARRAY_NONE, 0, "it'"),
            ("string bare hello world", "bare", "string", model.ARRAY_NONE, 0, "hello world"),
        ]
        for line, name, spelling, array, size, default in cases:
            with self.subTest(line=line):
                (f,) = parse_msg(line).fields
                self.assertEqual(f.name, name)
                self.assertEqual(f.type.ros_spelling(), spelling)
                self.assertEqual((f.array, f.size, f.default, f.c_only), (array, size, default, False))

    def test_order_and_c_only_annotation(self):
        record = parse_msg("int32 a\n# @c_only\nint32 b\n#  @c_only  \nbool c\nstring d\n")
        self.assertEqual([(f.name, f.c_only) for f in record.fields],
                         [("a", False), ("b", True), ("c", True), ("d", False)])
        self.assertEqual([f.name for f in record.record_fields], ["a", "d"])

    def test_constants(self):
        record = parse_msg("uint8 MODE=2 # two\nint8 LOW = -1\nstring TEXT=keeps # this\nfloat32 HALF=0.5\n"
                           "bool YES=true\n")
        self.assertEqual([(c.name, c.type.name, c.value) for c in record.constants],
                         [("MODE", "uint8", 2), ("LOW", "int8", -1), ("TEXT", "string", "keeps # this"),
                          ("HALF", "float32", 0.5), ("YES", "bool", True)])
        self.assertEqual(record.fields, [])

    def test_service_records(self):
        interface = parser.parse_text("string task_type\n---\nbool success\n", "quorin_protocol", "srv",
                                      "CloudInfer", "s")
        self.assertEqual([r.name for r in interface.records], ["CloudInfer_Request", "CloudInfer_Response"])
        self.assertEqual([f.name for f in interface.records[0].fields], ["task_type"])
        self.assertEqual([f.name for f in interface.records[1].fields], ["success"])
        empty = parser.parse_text("---\n", "p", "srv", "Idle", "s")
        self.assertTrue(all(r.is_empty for r in empty.records))

    def test_file_names_give_package_folder_and_type(self):
        with tempfile.TemporaryDirectory() as tmp:
            path = pathlib.Path(tmp, "some_pkg", "srv", "DoIt.srv")
            path.parent.mkdir(parents=True)
            path.write_text("int32 a\n---\n")
            interface = parser.parse_file(path)
            self.assertEqual((interface.package, interface.subfolder, interface.name, interface.source),
                             ("some_pkg", "srv", "DoIt", "some_pkg/srv/DoIt.srv"))
            with self.assertRaisesRegex(parser.DefinitionError, "a .msg file is expected"):
                wrong = pathlib.Path(tmp, "some_pkg", "msg", "DoIt.srv")
                wrong.parent.mkdir()
                wrong.write_text("")
                parser.parse_file(wrong)


class ErrorTest(unittest.TestCase):
    def test_errors_name_file_line_and_cause(self):
        cases = [
            ("int32 a\nint33 b", ":2: unknown type 'int33'"),
            ("int32", ":1: field of type int32 has no name"),
            ("int32 a\nbool a", ":2: a declared twice"),
            ("int32 A=1\nint32 A=2", ":2: A declared twice"),
            ("int32 Bad", "invalid field name 'Bad'"),
            ("int32 bad__name", "invalid field name"),
            ("int32 trailing_", "invalid field name"),
            ("int32 class", "'class' is reserved"),
            ("int32 bad=1", "invalid constant name 'bad'"),
            ("int64 INT64_MAX=1", "'INT64_MAX' is reserved"),
            ("int8 a 128", "outside the range of int8"),
            ("uint8 a -1", "outside the range of uint8"),
            ("int32 a 1.5", "not an integer"),
            ("bool a yes", "not a boolean"),
            ("float32 a 1e39", "outside the range of float32"),
            ("float64 a inf", "not a finite number"),
            ("string<=3 a 'four'", "longer than the bound 3"),
            ("int32[] a [1, 2]", "defaults of arrays and sequences are not supported"),
            ("geometry_msgs/Pose a x", "a message field takes no default"),
            ("int32[0] a", "fixed array size must be positive"),
            ("int32[<=0] a", "sequence bound must be positive"),
            ("int32<=3 a", "only string takes a bound"),
            ("string<=0 a", "string bound must be positive"),
            ("int32[] A=1", "must have a primitive type"),
            ("Pkg/Type a", "malformed type"),
            ("pkg/msg/Type a", "malformed type"),
            ("# @c_only\n\nint32 a", ":1: '# @c_only' must stand right before a field"),
            ("# @c_only\nint32 A=1", ":1: '# @c_only' must stand right before a field"),
            ("int32 a\n# @c_only", ":2: '# @c_only' must stand right before a field"),
            ("int32 a\n---\nint32 b", ":2: '---' in a message definition"),
        ]
        for text, message in cases:
            with self.subTest(text=text):
                with self.assertRaises(parser.DefinitionError) as caught:
                    parse_msg(text)
                self.assertIn("pkg/msg/T.msg", str(caught.exception))
                self.assertIn(message, str(caught.exception))

    def test_service_needs_exactly_one_separator(self):
        for text in ["int32 a", "---\n---"]:
            with self.subTest(text=text):
                with self.assertRaisesRegex(parser.DefinitionError, "exactly one '---'"):
                    parser.parse_text(text, "p", "srv", "S", "p/srv/S.srv")
        with self.assertRaisesRegex(parser.DefinitionError, "must stand right before a field"):
            parser.parse_text("# @c_only\n---\nint32 a", "p", "srv", "S", "p/srv/S.srv")

    def test_names_of_package_and_type(self):
        for package, name, message in [("Pkg", "T", "invalid package name"), ("pkg", "t", "invalid type name"),
                                       ("pkg", "T_Request", "invalid type name")]:
            with self.subTest(package=package, name=name):
                with self.assertRaisesRegex(parser.DefinitionError, message):
                    parser.parse_text("", package, "msg", name, "x")


if __name__ == "__main__":
    unittest.main()
