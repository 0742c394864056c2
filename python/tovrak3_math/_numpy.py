"""numpy, when it is installed: the arrays need it, the scalar checks do not.

The package installs without numpy; `pip install "tovrak3_math[arrays]"`
brings it. Without it a check of plain numbers works as ever, and a call
that needs arrays raises ImportError saying so.
"""
try:
    import numpy
except ImportError as error:
    numpy = None
    _MISSING = error
else:
    _MISSING = None

ARRAYS_NEED_NUMPY = "numpy is needed for arrays; install it with: pip install \"tovrak3_math[arrays]\""


def required(what):
    """numpy, or ImportError naming `what` needed it."""
    if numpy is None:
        raise ImportError("%s: %s (%s)" % (what, ARRAYS_NEED_NUMPY, _MISSING)) from _MISSING
    return numpy
