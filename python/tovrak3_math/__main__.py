"""python3 -m tovrak3_math: the command line."""
import sys

from .command_line import main

sys.exit(main())
