#!/usr/bin/env python3
"""Checks that README.md shows an example program and its output as they are.

  readme_example_test.py code README MARKER SOURCE
      the block after MARKER equals SOURCE from the line after
      "// README.md quotes from here." to its end;
  readme_example_test.py output README MARKER PROGRAM
      PROGRAM exits with 0 and prints exactly the block after MARKER.

MARKER is a line of README (an HTML comment) followed by a fenced block.
"""
import difflib
import subprocess
import sys

SOURCE_MARKER = "// README.md quotes from here.\n"


def readme_block(readme, marker):
    lines = open(readme, encoding="utf-8").read().splitlines(keepends=True)
    try:
        start = lines.index(marker + "\n") + 1
    except ValueError:
        sys.exit(f"{readme}: no line {marker!r}")
    if start >= len(lines) or not lines[start].startswith("```"):
        sys.exit(f"{readme}: no fenced block after {marker!r}")
    block = []
    for line in lines[start + 1:]:
        if line.rstrip("\n") == "```":
            return "".join(block)
        block.append(line)
    sys.exit(f"{readme}: the block after {marker!r} is not closed")


def source_region(path):
    text = open(path, encoding="utf-8").read()
    at = text.find(SOURCE_MARKER)
    if at < 0:
        sys.exit(f"{path}: no line {SOURCE_MARKER.strip()!r}")
    return text[at + len(SOURCE_MARKER):]


def main():
    if len(sys.argv) != 5 or sys.argv[1] not in ("code", "output"):
        sys.exit(__doc__)
    mode, readme, marker, target = sys.argv[1:]
    shown = readme_block(readme, marker)
    if mode == "code":
        want = source_region(target)
    else:
        run = subprocess.run([target], capture_output=True, text=True)
        if run.returncode != 0:
            sys.exit(f"{target} exited with {run.returncode}:\n{run.stderr}")
        want = run.stdout
    if shown != want:
        diff = difflib.unified_diff(shown.splitlines(keepends=True), want.splitlines(keepends=True),
                                    f"{readme} after {marker}", target)
        sys.stdout.writelines(diff)
        sys.exit(f"{readme} differs from {target}: copy the lines marked + into it")
    print(f"{readme} shows {target} as it is")


if __name__ == "__main__":
    main()
