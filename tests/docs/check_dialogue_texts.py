"""Fails when what the README and the manual page show of the dialogue
differs from the bytes in tests/fixtures, which the program's own tests hold
it to: the README's session, and the manual page's prompts and link.

The README's session is the program's output with the typed answers after
their prompts, the second banner cut short after its first row, and the
shell around it; the manual page names each prompt without its trailing
space and writes the link with ID and VALUE in place of an identifier and a
level's permission value.

usage: check_dialogue_texts.py FIXTURES_FOLDER README MANUAL_PAGE
"""

import re
import sys
from pathlib import Path

BANNER_CUT = "  … the banner again …\n"


def fixtures(folder: Path) -> dict:
    read = lambda name: (folder / name).read_text(encoding="utf-8")  # noqa: E731
    return {
        "banner": read("title_banner.txt"),
        "id prompt": read("id_prompt.txt"),
        "level prompt": read("level_prompt.txt"),
        "head": read("link_head.txt"),
        "tails": dict(line.split("\t") for line in read("link_tails.txt").splitlines()),
        "create": read("create_block.txt"),
        "steps": read("countdown_steps.txt"),
    }


def session_in(readme: str) -> str:
    """The text of the README's first block that starts at a `$ torvikan`."""
    found = re.search(r"```text\n(\$ torvikan\n.*?)```", readme, re.DOTALL)
    return found.group(1) if found else ""


def expected_session(shown: str, texts: dict) -> str:
    """What the session must read, for the answers it shows."""
    after_id = shown.split(texts["id prompt"], 1)[-1]
    identifier = after_id.split("\n", 1)[0]
    level = after_id.split(texts["level prompt"], 1)[-1].split("\n", 1)[0]
    tail = texts["tails"].get(level)
    link = texts["head"] + identifier + tail + "\n" if tail is not None else ""
    banner = texts["banner"]
    first_row = next(row for row in banner.splitlines(keepends=True) if row.strip())
    second_banner = banner[:banner.index(first_row) + len(first_row)] + BANNER_CUT
    return ("$ torvikan\n" + banner + texts["id prompt"] + identifier + "\n"
            + texts["level prompt"] + level + "\n" + link + texts["create"] + texts["steps"]
            + second_banner + texts["id prompt"] + "\n$ echo $?\n1\n")


def check_readme(path: str, texts: dict) -> list:
    shown = session_in(Path(path).read_text(encoding="utf-8"))
    if not shown:
        return [f"{path}: no session block that starts with `$ torvikan`"]
    expected = expected_session(shown, texts)
    if shown == expected:
        return []
    shown_lines, expected_lines = shown.splitlines(), expected.splitlines()
    line = next((i for i, (a, b) in enumerate(zip(shown_lines, expected_lines)) if a != b),
                min(len(shown_lines), len(expected_lines)))
    return [f"{path}: the session differs from what the program writes, at line {line + 1} of the session:\n"
            f"  shown:    {shown_lines[line] if line < len(shown_lines) else '(nothing)'!r}\n"
            f"  expected: {expected_lines[line] if line < len(expected_lines) else '(nothing)'!r}"]


def roff(text: str) -> str:
    return text.replace("-", "\\-")


def check_manual(path: str, texts: dict) -> list:
    lines = Path(path).read_text(encoding="utf-8").splitlines()
    wanted = [
        ("the identifier prompt", ".B " + roff(texts["id prompt"].rstrip())),
        ("the level prompt", ".B " + roff(texts["level prompt"].rstrip())),
    ]
    # Every level's link has the same layout; the page writes it once.
    layouts = {re.sub(r"\d+$", r"\\fIVALUE\\fP", tail) for tail in texts["tails"].values()}
    wanted += [("the link", texts["head"] + "\\fIID\\fP" + layout) for layout in layouts]
    return [f"{path}: {what} is not on a line of its own, as {line!r}"
            for what, line in wanted if line not in lines]


def main() -> int:
    folder, readme, manual = sys.argv[1:]
    texts = fixtures(Path(folder))
    problems = check_readme(readme, texts) + check_manual(manual, texts)
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
