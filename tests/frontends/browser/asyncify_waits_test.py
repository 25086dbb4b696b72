#!/usr/bin/env python3
"""asyncify_waits.py finds every function that can be on the stack while the program sleeps,
through direct calls and through indirect calls that may reach a sleeping function, and no
others."""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "frontends",
                      "browser", "asyncify_waits.py")

# A key wait behind a virtual call, as the program's getch reaches the front end's; an exit
# behind a direct one; a drawing routine that makes an indirect call of another type; a
# function of the wait's type that the table does not hold. Names as wasm-dis escapes them.
PROBE = r""" (type $i32_=>_none (func (param i32)))
 (import "env" "__asyncjs__pageSleep" (func $pageSleep (param i32)))
 (import "env" "__asyncjs__pageHalt" (func $pageHalt))
 (table $0 4 4 funcref)
 (elem (i32.const 1) $Front::waitForKey\28\29 $drawDot\28int\2c\20int\29 $cprintf\28char\20const*\2c\20...\29)
 (func $main (result i32)
  (call $runMainLoop\28\29)
  (i32.const 0)
 )
 (func $runMainLoop\28\29
  (drop
   (call $getch\28\29)
  )
  (call $drawPicture\28\29)
  (call $exit\28int\29
   (i32.const 1)
  )
 )
 (func $getch\28\29 (result i32)
  (call_indirect (type $i32_=>_none)
   (i32.const 0)
   (i32.const 1)
  )
  (i32.const 13)
 )
 (func $Front::waitForKey\28\29 (param $0 i32)
  (call $pageSleep
   (i32.const 1000)
  )
 )
 (func $exit\28int\29 (param $0 i32)
  (call $pageHalt)
 )
 (func $drawPicture\28\29
  (call_indirect (type $i32_i32_=>_none)
   (i32.const 1)
   (i32.const 2)
   (i32.const 2)
  )
 )
 (func $drawDot\28int\2c\20int\29 (param $0 i32) (param $1 i32)
  (nop)
 )
 (func $notInTable\28\29 (param $0 i32)
  (call $pageSleep
   (i32.const 1)
  )
 )
 (func $cprintf\28char\20const*\2c\20...\29 (param $0 i32) (param $1 i32) (result i32)
  (call $getch\28\29)
 )
 (func $usesNotInTable\28\29
  (call $notInTable\28\29
   (i32.const 0)
  )
 )
"""


def listed(probe, *imports):
    with tempfile.NamedTemporaryFile("w", suffix=".wat", delete=False) as file:
        file.write(probe)
    try:
        return subprocess.run([sys.executable, SCRIPT, file.name, *imports], text=True,
                              capture_output=True)
    finally:
        os.remove(file.name)


class AsyncifyWaits(unittest.TestCase):
    def test_the_functions_that_can_sleep_and_no_others(self):
        result = listed(PROBE, "pageSleep", "pageHalt")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.splitlines(), [
            # the names a list can hold: a '.' or '*' ends in the list's wildcard, cut where
            # the brackets balance
            "Front::waitForKey()",
            "cprintf*",
            "exit(int)",
            "getch()",
            "main",
            "notInTable()",
            "runMainLoop()",
            "usesNotInTable()",
        ])

    def test_a_probe_that_calls_no_sleeping_import_is_refused(self):
        result = listed(PROBE, "pageSleep", "emscripten_sleep")
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("nothing calls emscripten_sleep", result.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
