#!/usr/bin/env python3
"""The README's two-board setup, run as written: two virtual boards, two
headless named instances, ad9854-ctl --instance and --list, in a settings
folder and a temporary folder of the test's own. Each board must see the
frequency set on its own instance.

Usage: several_boards_readme.py README.md  (AD9854_PANEL, AD9854_BOARD and
AD9854_CTL name the programs)
"""
import os
import re
import subprocess
import sys
import tempfile


def readme_block(readme):
    text = open(readme, encoding="utf-8").read()
    match = re.search(r"<!-- several-boards -->\s*```sh\n(.*?)```", text, re.S)
    if not match:
        sys.exit("no two-board setup in " + readme)
    return match.group(1)


def main():
    block = readme_block(sys.argv[1])
    programs = [os.environ[name] for name in ("AD9854_PANEL", "AD9854_BOARD", "AD9854_CTL")]
    folders = sorted({os.path.dirname(os.path.abspath(program)) for program in programs})
    with tempfile.TemporaryDirectory() as temp:
        environment = dict(os.environ)
        environment["PATH"] = os.pathsep.join(folders + [environment.get("PATH", "/usr/bin:/bin")])
        environment["XDG_CONFIG_HOME"] = os.path.join(temp, "config")
        environment["TMPDIR"] = temp
        environment.pop("QT_QPA_PLATFORM", None)
        environment.pop("DISPLAY", None)
        # Bounds a hang; the script itself waits for the panels as a person would.
        run = subprocess.run(["bash", "-e", "-c", block], env=environment, capture_output=True, text=True,
                             timeout=240)
        print(run.stdout)
        print(run.stderr, file=sys.stderr)
        if run.returncode != 0:
            sys.exit("the setup ended with %d" % run.returncode)
        out = run.stdout
        for name in ("lo", "tone"):
            if not re.search(r"^AD9854 panel,AD9854,%s," % name, out, re.M):
                sys.exit("no identity of %s" % name)
            if not re.search(r"^%s\s+50[0-9]{2,3}\s+[0-9]+\s+COM5 = \S+/%s$" % (name, name), out, re.M):
                sys.exit("the list does not show %s running on its board" % name)
        lines = [line for line in out.splitlines() if "FTW1" in line]
        if len(lines) != 2 or "= 10700000.000 Hz" not in lines[0] or "= 1000.000 Hz" not in lines[1]:
            sys.exit("the boards did not see their own frequencies: %r" % lines)
    print("two-board setup ran as written")


if __name__ == "__main__":
    main()
