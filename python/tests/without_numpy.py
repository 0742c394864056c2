"""The package where numpy cannot be imported: the scalar checks work, and
arrays and translate say that numpy is needed. Run (no pytest there) by
scripts/test-python-package.sh with the interpreter of a virtual environment
that has the wheel and no numpy:
    python without_numpy.py
"""
import math
import sys

import importlib.util

if importlib.util.find_spec("numpy") is not None:
    sys.exit("without_numpy: numpy can be imported here: run this where it cannot")

import tovrak3_math as tm  # noqa: E402


def raises(error_type, call, *arguments):
    try:
        call(*arguments)
    except error_type as error:
        return str(error)
    raise AssertionError("%s%r raised no %s" % (call.__name__, arguments, error_type.__name__))


assert tm.check_abs(4.2501, 4.25, 0.001) == (True, 9.999999999976694e-05)
assert tm.check_abs(123456789, 123456700, 50) == (False, 100.0)
assert tm.check_percent(100, 50, 48, 1.5) == (False, "   1.5", "  -2.0")
assert tm.check_percent(100, 50, 51, 1.5) == (True, "   1.5", "    1.0")
# What cannot be judged never passes, here too.
assert tm.check_abs(math.nan, 1.0, 0.1)[0] is False
assert tm.check_percent(100, 50, 50, math.inf) == (False, "   0.0", "    0.0")

for call, arguments in ((tm.check_abs, ([1.0, 2.0], 1.0, 0.1)), (tm.check_percent, (100, 50, (48, 51), 1.5)),
                        (tm.translate, (10.0, [0, 8192])), (tm.translate_float, (10.0, [0]))):
    message = raises(ImportError, call, *arguments)
    assert message.startswith(call.__name__ + ": numpy is needed for arrays") and "tovrak3_math[arrays]" in message, \
        message
# Not an array at all: the argument and its type, not a word of numpy.
assert raises(TypeError, tm.check_abs, "abc", 1, 1) == \
    "check_abs: measured must be a number or an array of numbers, not str"
assert raises(TypeError, tm.check_percent, 100, 50, 48, None) == \
    "check_percent: tolerance must be a number or an array of numbers, not NoneType"
assert raises(TypeError, tm.translate, "10", [0]) == "translate: full_scale must be a number, not str"
assert "numpy" not in sys.modules
print("without numpy: the scalar checks work, arrays and translate ask for numpy")
