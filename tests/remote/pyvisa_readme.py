#!/usr/bin/env python3
"""The README's PyVISA example, run as written against `ad9854 --headless` and
the virtual board: a client nobody here wrote (PyVISA with the pyvisa-py
backend) over a real socket, the frames read off the board's pseudo-terminal.

Usage: pyvisa_readme.py README.md  (AD9854_PANEL and AD9854_BOARD name the programs)
       pyvisa_readme.py --sweep        a log sweep and a list sweep set up from PyVISA
       pyvisa_readme.py --ramp         the ramp in the chip set up and run from PyVISA
       pyvisa_readme.py --errors       refusals as PyVISA reads them; a list sweep from 0 Hz
"""
import contextlib
import os
import re
import signal
import socket
import subprocess
import sys
import tempfile
import time


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def readme_example(readme):
    text = open(readme, encoding="utf-8").read()
    match = re.search(r"<!-- pyvisa-example -->\s*```python\n(.*?)```", text, re.S)
    if not match:
        sys.exit("no PyVISA example in " + readme)
    return match.group(1)


def wait_for_port(port, panel, seconds=30):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if panel.poll() is not None:
            sys.exit("the panel ended early: " + panel.stderr.read())
        try:
            socket.create_connection(("127.0.0.1", port), timeout=1).close()
            return
        except OSError:
            time.sleep(0.1)
    sys.exit("the panel did not listen on port %d" % port)


@contextlib.contextmanager
def panel_and_board():
    """A fresh settings folder, the virtual board and `ad9854 --headless`
    listening on a free port. Yields (env, port, board, panel); the board's
    output from then on is its frames. At the end the panel is closed, then the
    board is sent SIGTERM: the caller reads what the board wrote."""
    with tempfile.TemporaryDirectory() as home:
        env = dict(os.environ, XDG_CONFIG_HOME=home, QT_QPA_PLATFORM="offscreen")
        port = free_port()
        settings = os.path.join(home, "ad9854", "AD9854.INI")
        os.makedirs(os.path.dirname(settings))
        with open(settings, "w") as file:
            file.write("[REMOTE]\nPORT=%d\n" % port)
        board = subprocess.Popen([os.environ["AD9854_BOARD"], "--settings", settings], env=env,
                                 stdout=subprocess.PIPE, text=True)
        board.stdout.readline()  # the device path
        board.stdout.readline()  # the settings line: the panel finds the board now
        panel = subprocess.Popen([os.environ["AD9854_PANEL"], "--headless"], env=env,
                                 stderr=subprocess.PIPE, text=True)
        try:
            wait_for_port(port, panel)
            yield env, port, board, panel
        finally:
            panel.send_signal(signal.SIGTERM)
            panel.wait(timeout=30)
            time.sleep(0.3)
            board.send_signal(signal.SIGTERM)


def frequencies(board_lines):
    found = []
    for line in board_lines:
        match = re.search(r"FTW1 .*= ([0-9.]+) Hz", line)
        if match:
            found.append(round(float(match.group(1))))
    return found


# How every client script below reaches the panel: PyVISA with pyvisa-py.
CONNECT = """
import os, time, pyvisa
rm = pyvisa.ResourceManager("@py")
gen = rm.open_resource("TCPIP0::127.0.0.1::%s::SOCKET" % os.environ["AD9854_PORT"],
                       read_termination="\\n", write_termination="\\n", timeout=5000)
"""


# A log sweep of five points, then a list sweep going down, each run briefly.
SWEEP_CLIENT = CONNECT + """
gen.write("FREQ 1 kHz; FREQ:STOP 100 kHz; SWE:DWEL 50 ms; SWE:SPAC LOG; SWE:POIN 5; SWE:DIR UP")
gen.write("FREQ:MODE SWE")
print(gen.query("FREQ:MODE?;SWE:SPAC?;SWE:POIN?"))
gen.write("OUTP ON")
time.sleep(1.5)
gen.write("OUTP OFF")
print(gen.query("*OPC?"))
gen.write("LIST:FREQ 7 kHz, 5 kHz, 3 kHz; LIST:DWEL 0.05; FREQ:MODE LIST; SWE:DIR DOWN")
print(gen.query("FREQ:MODE?;LIST:FREQ?;SWE:DIR?"))
gen.write("OUTP ON")
time.sleep(1.0)
gen.write("OUTP OFF")
print(gen.query("*OPC?"))
print(gen.query("SYST:ERR?"))
"""


# The ramp in the chip: chosen with SWEep:GENeration, timed with SWEep:TIME
# (refused beyond what the chip's counter gives), run with OUTP ON.
RAMP_CLIENT = CONNECT + """
gen.write("FREQ 1 kHz; FREQ:STOP 1 MHz; SWE:STEP 1 kHz; SWE:GEN ANAL; SWE:TIME 1 ms; FREQ:MODE SWE")
print(gen.query("SWE:GEN?;SWE:TIME?;FREQ:MODE?"))
gen.write("SWE:TIME 0.000001")
print(gen.query("SYST:ERR?"))
gen.write("SWE:TIME MIN")
print(gen.query("SWE:TIME?"))
gen.write("SWE:TIME MAX")
print(gen.query("SWE:TIME?"))
gen.write("SWE:TIME 0.001")
gen.write("OUTP ON")
time.sleep(1.0)
gen.write("OUTP OFF")
print(gen.query("*OPC?"))
gen.write("SWE:GEN STEP")
print(gen.query("SWE:GEN?;SWE:SPAC?"))
print(gen.query("SYST:ERR?"))
"""


def check_ramp(replies, sent, board_lines):
    expected = ["ANAL;0.001;SWE", None, "3.33333333e-06", "3.49525333", "1", "STEP;LIN", '0,"No error"']
    if len(replies) < len(expected) or not replies[1].startswith("-222,"):
        sys.exit("unexpected replies: %r" % replies)
    if [r for r, e in zip(replies, expected) if e is not None] != [e for e in expected if e is not None]:
        sys.exit("unexpected replies: %r" % replies)
    ramp = "ramp 1000 Hz .. 1000000 Hz, step 1000 Hz every 300 clocks = 1.000 us, up 1.000 ms, triangle"
    if ramp not in board_lines:
        sys.exit("the board saw no ramp of 1 ms up")
    # The chip sweeps by itself: FTW1 only for the ramp's start and STOP's single tone.
    if [f for f in sent if f != 0] != [1000, 1000]:
        sys.exit("the board saw the FTW1 frames %r" % sent)


def check_sweep(replies, sent, _board_lines):
    if replies[:5] != ["SWE;LOG;5", "1", "LIST;7000,5000,3000;DOWN", "1", '0,"No error"']:
        sys.exit("unexpected replies: %r" % replies)
    stepped = [f for f in sent if f != 0]
    log_points = [1000, 3162, 10000, 31623, 100000]
    if stepped[:5] != log_points:
        sys.exit("the log sweep wrote %r" % stepped)
    rest = stepped[stepped.index(100000, 0):]
    first_list = next(i for i, f in enumerate(rest) if f in (3000, 5000, 7000))
    if rest[first_list:first_list + 3] != [3000, 5000, 7000]:
        sys.exit("the list sweep going down wrote %r" % rest)


# What a script meets when it asks for too much, and a list sweep while the
# start frequency is 0 (a list does not use it).
ERRORS_CLIENT = CONNECT + """
for line in ("FREQ 5 FOO", "FREQ 100 MHz", "SWE:DWEL 11 s", "REG:RCL 1048576"):
    gen.write(line)
    print(gen.query("SYST:ERR?"))
gen.write("FREQ 0; LIST:FREQ 7 kHz, 5 kHz; LIST:DWEL 0.05; FREQ:MODE LIST")
gen.write("OUTP ON")
time.sleep(1.0)
print(gen.query("OUTP?"))
gen.write("OUTP OFF")
print(gen.query("*OPC?"))
print(gen.query("SYST:ERR?"))
"""


def check_errors(replies, sent, _board_lines):
    expected = ['-131,"Invalid suffix;5 FOO"', '-222,"Data out of range;FREQ 0 ... 99999999 Hz"',
                '-222,"Data out of range;SWE:DWEL 0 ... 10 s"', '-222,"Data out of range;REG:RCL 0 ... 1048575"',
                "1", "1", '0,"No error"']
    if replies[:7] != expected:
        sys.exit("unexpected replies: %r" % replies)
    stepped = [f for f in sent if f != 0]
    if stepped[:2] != [7000, 5000]:
        sys.exit("the list sweep from 0 Hz wrote %r" % stepped)


def check_readme(replies, sent, _board_lines):
    if not replies[0].startswith("AD9854 panel,AD9854,"):
        sys.exit("unexpected *IDN? reply: " + replies[0])
    expected_steps = ["%d Hz" % (khz * 1000) for khz in range(100, 1100, 100)]
    if replies[1:11] != expected_steps or replies[11] != '0,"No error"':
        sys.exit("unexpected replies: %r" % replies)
    # Every step reached the board, in order.
    stepped = [f for f in sent if f != 0]
    distinct = [f for i, f in enumerate(stepped) if i == 0 or stepped[i - 1] != f]
    if distinct != [khz * 1000 for khz in range(100, 1100, 100)]:
        sys.exit("the board saw the frequencies %r" % distinct)


def main():
    modes = {"--sweep": (SWEEP_CLIENT, check_sweep), "--ramp": (RAMP_CLIENT, check_ramp),
             "--errors": (ERRORS_CLIENT, check_errors)}
    client, check = modes.get(sys.argv[1]) or (readme_example(sys.argv[1]), check_readme)
    with panel_and_board() as (env, port, board, panel):
        run = subprocess.run([sys.executable, "-c", client], env=dict(env, AD9854_PORT=str(port)),
                             capture_output=True, text=True, timeout=120)
        print(run.stdout, run.stderr)
        if run.returncode != 0:
            sys.exit("the PyVISA client failed")
        replies = run.stdout.split("\n")
    board_output, _ = board.communicate(timeout=30)
    if panel.returncode != 0:
        sys.exit("the panel ended with %d" % panel.returncode)
    sent = frequencies(board_output.splitlines())
    print("FTW1 frames:", sent)
    check(replies, sent, board_output.splitlines())
    if sent[-1] != 0:
        sys.exit("the output did not end at 0 Hz")
    print("ok")


if __name__ == "__main__":
    main()
