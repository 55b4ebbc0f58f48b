"""The program's fixed texts (tests/fixtures) as wine's console shows them
on a tmux pane: row by row, without trailing spaces."""

import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))

from harness import BANNER, COUNTDOWN, CREATE, ID_PROMPT, LEVEL_PROMPT, STEPS  # noqa: E402


def screen_rows(written: bytes) -> list[str]:
    """The rows that the program's bytes make on the screen, which shows no
    trailing spaces; after a last line end, the row the next text goes on."""
    return [row.rstrip() for row in written.decode().split("\n")]


ID = ID_PROMPT.decode()
LEVEL = LEVEL_PROMPT.decode()
BANNER_ROWS = screen_rows(BANNER)[:-1]
# The row of the block after the link that has text on it.
CREATE_ROW = next(row for row in screen_rows(CREATE) if row)
# What the screen shows below that row: the rest of the block and the steps.
BELOW_CREATE_ROW = screen_rows(COUNTDOWN)[screen_rows(COUNTDOWN).index(CREATE_ROW) + 1:-1]
STEP_ROWS = [screen_rows(step)[0] for step in STEPS]
