"""The command line's one kind of refusal."""


class InputError(ValueError):
    """Bad input: one line naming the file and, where there is one, the line."""
