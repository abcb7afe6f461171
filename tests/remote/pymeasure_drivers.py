#!/usr/bin/env python3
"""PyMeasure's own generator drivers, unchanged, from Debian's python3-pymeasure,
against `ad9854 --headless` and the virtual board: Agilent33220A (frequency,
output, check_errors, reset), Agilent8257D (a step sweep of 4 points) and
AFG3152C (channel 1). The board's frames are read with the time they came.

Usage: pymeasure_drivers.py  (AD9854_PANEL and AD9854_BOARD name the programs)
"""
import os
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pyvisa_readme import frequencies, panel_and_board  # noqa: E402

CLIENT = """
import os, time
from pymeasure.adapters import VISAAdapter
from pymeasure.instruments.agilent import Agilent33220A, Agilent8257D
from pymeasure.instruments.tektronix import AFG3152C

def adapter():
    return VISAAdapter("TCPIP0::127.0.0.1::%s::SOCKET" % os.environ["AD9854_PORT"], visa_library="@py",
                       read_termination="\\n", write_termination="\\n", timeout=10000)

wfg = Agilent33220A(adapter())
wfg.reset()
wfg.frequency = 2500
print("33220A", wfg.frequency, wfg.shape)
wfg.output = True
print("33220A", wfg.output)
wfg.output = False
wfg.write("FREQ 200 MHz")
print("33220A", wfg.check_errors())
print("33220A", wfg.check_errors())

gen = Agilent8257D(adapter())
gen.start_frequency = 1000
gen.stop_frequency = 4000
gen.step_points = 4
gen.dwell_time = 0.3
gen.config_step_sweep()
gen.start_step_sweep()
print("8257D", gen.step_points, gen.dwell_time, gen.values(":SOUR:FREQ:MODE?;:SOUR:SWE:GEN?"))
print("SWEEP", time.monotonic())
gen.enable()
time.sleep(1.5)
gen.disable()
gen.ask("*OPC?")
print("8257D", gen.is_enabled)

afg = AFG3152C(adapter())
afg.write("*RST")
afg.ch1.frequency = 5000
afg.ch1.enable()
print("AFG", afg.ch1.values("frequency:fixed?"), afg.values("output1:state?"))
afg.ch1.disable()
print("AFG", afg.values("*OPC?;SYST:ERR?"))
"""


def main():
    with panel_and_board() as (env, port, board, _panel):
        lines = []  # (arrival time, line)
        reader = threading.Thread(target=lambda: [lines.append((time.monotonic(), line)) for line in board.stdout])
        reader.start()
        run = subprocess.run(["/usr/bin/python3", "-c", CLIENT], env=dict(env, AD9854_PORT=str(port)),
                             capture_output=True, text=True, timeout=120)
        print(run.stdout, run.stderr)
        if run.returncode != 0:
            sys.exit("the PyMeasure client failed")
        # lxi-tools over the raw socket.
        lxi = [subprocess.run(["lxi", "scpi", "-a", "127.0.0.1", "-p", str(port), "-r", command],
                              capture_output=True, text=True, timeout=60).stdout.strip()
               for command in ("FREQ 7 kHz;:OUTP1:REL ON", "FREQ?;:OUTP:REL?;SYST:ERR?")]
        print("lxi", lxi)
    board.wait(timeout=30)
    reader.join()
    out = run.stdout.splitlines()
    expected = [
        "33220A 2500.0 SIN",
        "33220A True",
        "33220A ['Agilent 33220A: -222.0: \"Data out of range;FREQ 0 ... 99999999 Hz\"']",
        "33220A []",
        "8257D 4.0 0.3 ['SWE;STEP']",
        "8257D False",
        "AFG [5000.0] [1.0]",
        "AFG ['1;0', '\"No error\"']",
    ]
    got = [line for line in out if not line.startswith("SWEEP")]
    if got != expected:
        sys.exit("unexpected replies:\n%s\nexpected:\n%s" % ("\n".join(got), "\n".join(expected)))
    if lxi[1] != '7000;1;0,"No error"':
        sys.exit("lxi got %r" % lxi)
    # The step sweep: 1, 2, 3, 4 kHz in order, each held for its dwell.
    start = float(next(line for line in out if line.startswith("SWEEP")).split()[1])
    steps = [(at, hz) for at, line in lines if at >= start for hz in frequencies([line])]
    walked = [hz for _, hz in steps]
    first = walked.index(1000)
    if walked[first:first + 4] != [1000, 2000, 3000, 4000]:
        sys.exit("the step sweep wrote %r" % walked)
    times = [at for at, _ in steps[first:first + 4]]
    held = [round(b - a, 3) for a, b in zip(times, times[1:])]
    print("held", held)
    if min(held) < 0.25:
        sys.exit("a point was not held for its dwell of 0.3 s: %r" % held)
    print("ok")


if __name__ == "__main__":
    main()
