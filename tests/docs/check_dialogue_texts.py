"""Fails when what the README and the manual page show of the dialogue
differs from the bytes in tests/fixtures, which the program's own tests hold
it to: the README's session, the manual page's prompts and link, and the
countdown as both describe it in prose.

The README's session is the program's output with the typed answers after
their prompts, the second banner cut short after its first row, and the
shell around it; the manual page names each prompt without its trailing
space and writes the link with ID and VALUE in place of an identifier and a
level's permission value.

In prose, each document gives the countdown's length in words such as
"counts down three seconds" (or "three one-second steps", "a three-second
countdown"), the number as a word or in digits, and lists its steps as
quoted numbers ("`1`, `2`, `3`" in the README, bold in the manual page); each
must have at least one of both, so that a rewrite cannot drop them unseen.

usage: check_dialogue_texts.py FIXTURES_FOLDER README MANUAL_PAGE DESIGN
"""

import os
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


def answer_after(prompt: str, shown: str):
    """What the session shows typed after `prompt`, on the first line that
    starts with it; None when no line does."""
    found = re.search("^" + re.escape(prompt) + "(.*)$", shown, re.MULTILINE)
    return found.group(1) if found else None


def expected_session(identifier: str, level: str, texts: dict) -> str:
    """What the session must read, for the answers it shows."""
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
    identifier = answer_after(texts["id prompt"], shown)
    level = answer_after(texts["level prompt"], shown)
    missing = [f"{path}: no line of the session starts with the {answer} prompt {texts[prompt]!r}, "
               f"so the {answer} typed after it cannot be found"
               for prompt, answer, typed in (("id prompt", "identifier", identifier),
                                             ("level prompt", "level", level))
               if typed is None]
    if missing:
        return missing
    expected = expected_session(identifier, level, texts)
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


NUMBER_WORDS = ["zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine",
                "ten", "eleven", "twelve"]
NUMBER = r"(\d+|" + "|".join(NUMBER_WORDS) + r")"
# The ways the prose gives the countdown's length, each with its number.
LENGTH_PHRASES = [rf"\bcounts? down {NUMBER} seconds?\b",
                  rf"\b{NUMBER} one-second steps?\b",
                  rf"\b{NUMBER}-second countdowns?\b"]
QUOTED = r"`([^`\s]+)`"
# Two quoted items or more, as "`1`, `2`, `3`" or "`1`, `2` and `3`".
QUOTED_LIST = QUOTED + r"(?:(?:,\s*|,?\s+and\s+)" + QUOTED + ")+"


def as_number(text: str) -> int:
    return int(text) if text.isdigit() else NUMBER_WORDS.index(text.lower())


def readme_prose(path: str) -> str:
    """The README's text outside its code blocks, on one line."""
    text = re.sub(r"```.*?```", " ", Path(path).read_text(encoding="utf-8"), flags=re.DOTALL)
    return " ".join(text.split())


def manual_prose(path: str) -> str:
    """The manual page's text on one line, with hyphens as printed and bold
    or italic text quoted as the README quotes it: ".B 2" reads "`2`", and
    ".BR 1 ," (bold and roman in turn, run together) reads "`1`,"."""
    words = []
    for line in Path(path).read_text(encoding="utf-8").splitlines():
        line = re.sub(r"\\f[BI](.*?)\\f[PR]", r"`\1`", line.replace("\\-", "-"))
        if request := re.match(r"\.([BI])\s+(.*)", line):
            line = f"`{request.group(2)}`"
        elif request := re.match(r"\.([BIR]{2})\s+(.*)", line):
            fonts, arguments = request.groups()
            line = "".join(argument if fonts[i % 2] == "R" else f"`{argument}`"
                           for i, argument in enumerate(arguments.split()))
        elif line.startswith("."):
            continue
        words += line.split()
    return " ".join(words)


def check_countdown_prose(path: str, prose: str, texts: dict) -> list:
    steps = texts["steps"].splitlines()
    problems = []
    lengths = [(found.group(0), found.group(1))
               for phrase in LENGTH_PHRASES for found in re.finditer(phrase, prose, re.IGNORECASE)]
    if not lengths:
        problems.append(f"{path}: no phrase gives the countdown's length, "
                        "such as \"counts down three seconds\"")
    problems += [f"{path}: {phrase!r} gives a countdown of {as_number(number)} seconds; "
                 f"countdown_steps.txt has {len(steps)} steps"
                 for phrase, number in lengths if as_number(number) != len(steps)]
    # Of the quoted lists, those of numbers alone are the countdown's.
    lists = [re.findall(QUOTED, found.group(0)) for found in re.finditer(QUOTED_LIST, prose)]
    lists = [items for items in lists if all(item.isdigit() for item in items)]
    if not lists:
        problems.append(f"{path}: no quoted list gives the countdown's steps, such as \"`1`, `2`, `3`\"")
    problems += [f"{path}: the countdown's steps are listed as {', '.join(items)}; "
                 f"countdown_steps.txt has {', '.join(steps)}"
                 for items in lists if items != steps]
    return problems


def stop_messages(folder: Path) -> list:
    """The stop messages of stop_messages.txt, REASON standing for the
    system's words."""
    lines = (folder / "stop_messages.txt").read_text(encoding="utf-8").splitlines()
    return [line.split("\t")[1] for line in lines]


def markdown_quotes(path: str) -> list:
    """A Markdown document's lines and its backticked texts (each on one
    line), where a quoted message would stand."""
    text = Path(path).read_text(encoding="utf-8")
    return [line.strip() for line in text.splitlines()] + re.findall(r"`([^`]+)`", readme_prose(path))


def manual_quotes(path: str) -> list:
    """The manual page's text lines and the texts between its quotation
    marks, with roff's escapes read as printed."""
    lines = [re.sub(r"\\f[BIRP]", "", line.replace("\\-", "-"))
             for line in Path(path).read_text(encoding="utf-8").splitlines() if not line.startswith(".")]
    quoted = re.findall(r"\\\(lq(.*?)\\\(rq", " ".join(lines))
    return [line.strip() for line in lines] + quoted


def check_stop_messages(path: str, quotes: list, messages: list) -> list:
    """Each quoted text that starts as the stop messages do (their common
    start, the program's name, may stand alone) must be one of them, with
    any words in place of REASON; and the document must quote one at least,
    so that a rewrite cannot drop them unseen."""
    start = os.path.commonprefix(messages)
    patterns = [re.escape(message).replace("REASON", ".+") for message in messages]
    quoted = [text for text in quotes if text.startswith(start) and text != start]
    if not quoted:
        return [f"{path}: quotes no stop message, such as {messages[0]!r}"]
    return [f"{path}: quotes {text!r}, which is none of stop_messages.txt's: {messages}"
            for text in dict.fromkeys(quoted)
            if not any(re.fullmatch(pattern, text) for pattern in patterns)]


def main() -> int:
    folder, readme, manual, design = sys.argv[1:]
    texts = fixtures(Path(folder))
    messages = stop_messages(Path(folder))
    problems = (check_readme(readme, texts) + check_manual(manual, texts)
                + check_countdown_prose(readme, readme_prose(readme), texts)
                + check_countdown_prose(manual, manual_prose(manual), texts)
                + check_stop_messages(readme, markdown_quotes(readme), messages)
                + check_stop_messages(manual, manual_quotes(manual), messages)
                + check_stop_messages(design, markdown_quotes(design), messages))
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
