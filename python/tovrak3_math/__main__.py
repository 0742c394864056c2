"""python3 -m tovrak3_math: the command line program of the package."""
import sys

from ._program import main

sys.exit(main())
