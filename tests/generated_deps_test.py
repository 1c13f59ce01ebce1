#!/usr/bin/env python3
"""Checks that generated files are generated again when a schema they import changes.

protoc's C++ output (<stem>.pb.h) and the records of protoc-gen-kestrun-orm
(<stem>.orm.h) depend on every schema their schema imports, directly or
through another import, whatever group that schema belongs to. The test
copies the source tree into SCRATCH_DIR, configures it with Ninja, builds a
few generated files, then makes one imported schema newer than them and
builds them again: exactly the files that import it must be written again,
and a build right after any build must write none of them.

The real source tree is only read; SCRATCH_DIR is removed at the end.

Usage: generated_deps_test.py SOURCE_DIR SCRATCH_DIR CMAKE NINJA [configure argument...]
"""

import os
import pathlib
import shutil
import subprocess
import sys
import time

# Generated files the test builds, relative to the build tree.
OUTPUTS = (
    "proto_gen/orm/testdata/orm_subject.pb.h",
    "proto_gen/orm/testdata/orm_subject.orm.h",
    "proto_gen/query/collection_operators.pb.h",
)

# (schema made newer, relative to the source tree; the outputs it must
# generate again). Every other output of OUTPUTS must stay as it is.
CASES = (
    # Imported directly from another group, by the schema of both steps.
    ("proto/utils/uuid.proto",
     {"proto_gen/orm/testdata/orm_subject.pb.h", "proto_gen/orm/testdata/orm_subject.orm.h"}),
    # Imported from another group through an import of the imported schema.
    ("proto/protoc-gen-openapiv2/options/openapiv2.proto", {"proto_gen/query/collection_operators.pb.h"}),
)

# Whatever the generated files need is built once; the build type does not
# matter to the dependencies, so none, for the cheapest compile.
CONFIGURE_ARGS = ("-DCMAKE_BUILD_TYPE=None", "-DKESTRUN_BUILD_TESTS=OFF", "-DKESTRUN_BUILD_BENCHMARKS=OFF")


class Failure(Exception):
    pass


def ignore_build_trees(directory, names):
    """Leaves out version control data and every build tree (a folder with a CMakeCache.txt)."""
    return [n for n in names
            if n in (".git", ".cache", "__pycache__") or os.path.isfile(os.path.join(directory, n, "CMakeCache.txt"))]


def run(command):
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if result.returncode != 0:
        raise Failure(f"{' '.join(map(str, command))} exited with {result.returncode}:\n{result.stdout}")
    return result.stdout


def mtimes(build):
    return {o: (build / o).stat().st_mtime_ns for o in OUTPUTS}


def make_newer(path, build):
    """Sets the mtime of path to now, once the file system clock has passed every output's mtime.

    File times come from a coarse clock: a schema touched right after a fast
    build can get the very time of the outputs, which Ninja takes as up to
    date. Waiting for the clock to move on keeps the case honest.
    """
    newest = max(mtimes(build).values())
    while True:
        os.utime(path)
        if path.stat().st_mtime_ns > newest:
            return
        time.sleep(0.01)


def check_build(ninja, build, want_written, what):
    before = mtimes(build)
    log = run([ninja, "-C", build, "-d", "explain", *OUTPUTS])
    after = mtimes(build)
    written = {o for o in OUTPUTS if after[o] != before[o]}
    if written != set(want_written):
        lines = [f"{what}:"]
        lines += [f"  not generated again: {o}" for o in sorted(set(want_written) - written)]
        lines += [f"  generated again without a cause: {o}" for o in sorted(written - set(want_written))]
        lines.append("Ninja's log of the build:")
        lines.append(log)
        raise Failure("\n".join(lines))


def main(argv):
    if len(argv) < 5:
        print(__doc__, file=sys.stderr)
        return 2
    source, scratch = pathlib.Path(argv[1]).resolve(), pathlib.Path(argv[2]).resolve()
    cmake, ninja = argv[3], argv[4]
    src, build = scratch / "src", scratch / "build"
    if scratch.exists():
        shutil.rmtree(scratch)
    started = time.monotonic()
    try:
        shutil.copytree(source, src, symlinks=True, ignore=ignore_build_trees)
        run([cmake, "-S", src, "-B", build, "-G", "Ninja", f"-DCMAKE_MAKE_PROGRAM={ninja}", *CONFIGURE_ARGS, *argv[5:]])
        configured = time.monotonic()
        run([ninja, "-C", build, *OUTPUTS])
        built = time.monotonic()
        check_build(ninja, build, (), "a build right after the first build")
        for schema, want in CASES:
            make_newer(src / schema, build)
            check_build(ninja, build, want, f"after a change of {schema}")
            check_build(ninja, build, (), f"a build right after the build that followed the change of {schema}")
        print(f"configure {configured - started:.1f} s, first build {built - configured:.1f} s, "
              f"cases {time.monotonic() - built:.1f} s")
    except Failure as e:
        print(e, file=sys.stderr)
        return 1
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
