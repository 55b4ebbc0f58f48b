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

Every invite link either document shows with a real identifier (the
README's session, the manual page's examples) is link_head.txt, the
identifier and the tail of the level that its example types. The labels
listed in the README's opening paragraph, in any of its sentences in
backticks after the word "label", in its list of what each level means (an
item that starts with each label) and in the package description in
cmake/packaging.cmake are those of link_tails.txt, in its order; the opening
paragraph and the list must be there. Every stop message that the README,
the manual page and docs/design.md quote is one of stop_messages.txt.

What the README's list says each level grants holds for its value in
link_tails.txt, flag by flag (check_level_claims says how it reads them).
Every exit status that the README and the manual page give is
exit_status.txt's, or that of a death by a signal (128 and more), and the
manual page's EXIT STATUS section has an entry for it. Where they say how
many columns the banner takes, or how long the link is with a real
identifier and at how many columns it fits on a line, they say it as the
fixtures make it; the README says all three, the manual page the banner's
width. Each fault is named with its document and line.

usage: check_dialogue_texts.py FIXTURES_FOLDER README MANUAL_PAGE PACKAGING_CMAKE DESIGN
"""

import os
import re
import sys
import unicodedata
from pathlib import Path
from typing import NamedTuple

from check_names import line_of
from permission_tables import FLAGS, LISTED_BITS, read_levels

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
        # REASON stands for the system's words.
        "stop messages": [line.split("\t")[1] for line in read("stop_messages.txt").splitlines()],
        "status": int(read("exit_status.txt")),
        "levels": read_levels(folder / "link_tails.txt"),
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
            + second_banner + texts["id prompt"] + f"\n$ echo $?\n{texts['status']}\n")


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


def manual_text(path: str) -> str:
    """The manual page with its escapes for hyphens, quotes and backslashes
    as printed."""
    text = Path(path).read_text(encoding="utf-8")
    return text.replace("\\-", "-").replace("\\(aq", "'").replace("\\e", "\\")


def labels_pattern(texts: dict) -> str:
    """Any level's label not inside a longer upper-case word, the longest
    first; a shell's "\\n" may run into it, as in printf '42\\nADMIN\\n'."""
    labels = sorted(texts["tails"], key=len, reverse=True)
    return r"(?<![A-Z0-9_-])(" + "|".join(map(re.escape, labels)) + r")(?![A-Z0-9_-])"


def invite_links(text: str, texts: dict):
    """Each address in the text that carries a query key of the invite
    link, with where it starts; the manual page's layout, written with
    italic placeholders, is left to check_manual."""
    keys = set(re.findall(r"[?&]([^=&?#]+)=", texts["head"] + "".join(texts["tails"].values())))
    for found in re.finditer(r"https?://[^\s`'\"<>()]+", text):
        link = found.group(0).rstrip(".,;:")
        if "\\f" not in link and any(re.search(rf"[?&]{re.escape(key)}=", link) for key in keys):
            yield link, found.start()


def is_link_of(link: str, level: str, texts: dict) -> bool:
    head, tail = texts["head"], texts["tails"][level]
    return link.startswith(head) and link.endswith(tail) and len(link) >= len(head) + len(tail)


def check_links(path: str, text: str, texts: dict) -> list:
    """Every link shown is the head, an identifier and the tail of the level
    named last before it in its example (a code block, or .EX in roff)."""
    problems = []
    for link, start in invite_links(text, texts):
        example_starts = [found.end() for found in re.finditer(r"^(```|\.EX)", text[:start], re.MULTILINE)]
        example = text[example_starts[-1] if example_starts else 0:start]
        named = re.findall(labels_pattern(texts), example)
        levels = named[-1:] or list(texts["tails"])
        if any(is_link_of(link, level, texts) for level in levels):
            continue
        line = text.count("\n", 0, start) + 1
        tails = " or ".join(repr(texts["tails"][level]) for level in levels)
        problems.append(f"{path}:{line}: the link {link!r} is not link_head.txt {texts['head']!r}, "
                        f"an identifier and {tails} from link_tails.txt"
                        + (f" for {levels[0]}, the level its example types" if named else ""))
    return problems


NUMBER_WORDS = ["zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine",
                "ten", "eleven", "twelve"]
NUMBER = r"(\d+|" + "|".join(NUMBER_WORDS) + r")"
# The ways the prose gives the countdown's length, each with its number.
LENGTH_PHRASES = [rf"\bcounts? down {NUMBER} seconds?\b",
                  rf"\b{NUMBER} one-second steps?\b",
                  rf"\b{NUMBER}-second countdowns?\b"]
QUOTED = r"`([^`\s]+)`"


# Two items or more, each as ITEM, joined as "A, B or C" or "A, B and C".
def listed(item: str) -> str:
    return item + r"(?:(?:,\s*|,?\s+(?:or|and)\s+)" + item + r")+"


# Two quoted items or more, as "`1`, `2`, `3`" or "`1`, `2` and `3`".
QUOTED_LIST = listed(QUOTED)


def as_number(text: str) -> int:
    return int(text) if text.isdigit() else NUMBER_WORDS.index(text.lower())


def readme_prose(path: str) -> str:
    """The README's text outside its code blocks, on one line."""
    text = re.sub(r"```.*?```", " ", Path(path).read_text(encoding="utf-8"), flags=re.DOTALL)
    return " ".join(text.split())


def manual_lines(path: str) -> str:
    """The manual page's text, line for line, with hyphens as printed and
    bold or italic text quoted as the README quotes it: ".B 2" reads "`2`",
    and ".BR 1 ," (bold and roman in turn, run together) reads "`1`,"; every
    other request is an empty line."""
    lines = []
    for line in manual_text(path).splitlines():
        line = re.sub(r"\\f[BI](.*?)\\f[PR]", r"`\1`", line)
        if request := re.match(r"\.([BI])\s+(.*)", line):
            line = f"`{request.group(2)}`"
        elif request := re.match(r"\.([BIR]{2})\s+(.*)", line):
            fonts, arguments = request.groups()
            line = "".join(argument if fonts[i % 2] == "R" else f"`{argument}`"
                           for i, argument in enumerate(arguments.split()))
        elif line.startswith("."):
            line = ""
        lines.append(line)
    return "\n".join(lines) + "\n"


def manual_prose(path: str) -> str:
    """The manual page's text on one line, as manual_lines reads it."""
    return " ".join(manual_lines(path).split())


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


def check_labels(path: str, lists: list, texts: dict, quote: str, where: str = "") -> list:
    """Each list of labels a document gives is link_tails.txt's, in order;
    `quote` shows how the document writes a label."""
    labels = list(texts["tails"])
    if not lists:
        example = ", ".join(quote.format(label) for label in labels)
        return [f"{path}: no list of the levels' labels{where}, such as {example!r}"]
    return [f"{path}: the labels{where} are listed as {', '.join(items)}; "
            f"link_tails.txt has {', '.join(labels)}"
            for items in lists if items != labels]


def opening_paragraph(path: str) -> str:
    """The README's first paragraph below its title, on one line."""
    paragraphs = [paragraph for paragraph in re.split(r"\n\s*\n", Path(path).read_text(encoding="utf-8"))
                  if paragraph.strip() and not paragraph.lstrip().startswith("#")]
    return " ".join(paragraphs[0].split()) if paragraphs else ""


def check_readme_labels(path: str, prose: str, texts: dict) -> list:
    """The labels the README lists: in its opening paragraph, which must
    list them, and in any sentence that names them in backticks after the
    word "label"; the opening's quoted list of numbers is the countdown's."""
    sentences = [found.group(1) for found in
                 re.finditer(r"\blabels?\b[^.]*?(" + listed(r"`[^`\s]+`") + ")", prose)]
    lists = [re.findall(QUOTED, sentence) for sentence in sentences]
    opening = [re.findall(QUOTED, found.group(0))
               for found in re.finditer(QUOTED_LIST, opening_paragraph(path))]
    opening = [items for items in opening if not all(item.isdigit() for item in items)]
    elsewhere = [items for items in lists if items not in opening]
    return (check_labels(path, opening, texts, "`{}`", " in the opening paragraph")
            + (check_labels(path, elsewhere, texts, "`{}`") if elsewhere else []))


def hand_written_markdown_lines(path: str) -> str:
    """The README with its code blocks and its permission table, which
    permission_tables.py holds to the fixtures, made empty lines, line for
    line."""
    text = Path(path).read_text(encoding="utf-8")
    return re.sub(r"```.*?```|<!-- permission table:.*?<!-- end of permission table -->",
                  lambda block: "\n" * block.group(0).count("\n"), text, flags=re.DOTALL)


def check_level_list(path: str, texts: dict) -> list:
    """The README's list of what each level means: a Markdown list whose
    items start with a level's label in backticks (bold or not), an item
    for each level in link_tails.txt's order. A list counts as the levels'
    when one of its items starts with a label that names a level."""
    lists, items = [], []
    for line in hand_written_markdown_lines(path).splitlines():
        labelled = re.match(r"[-*+]\s+(?:\*\*)?`([^`]+)`", line)
        if labelled:
            items.append(labelled.group(1))
        elif line.strip() and not line.startswith((" ", "\t")):
            # another item, or a paragraph: the list ends
            lists.append(items)
            items = []
    lists.append(items)
    lists = [found for found in lists if set(found) & set(texts["tails"])]
    return check_labels(path, lists, texts, "- **`{}`** ...", " in a list of what each level means")


def clauses(text: str):
    """Each clause of the text, with its line: the text between the marks
    that end one ("." ";" ":" "!" "?" before a space, an empty line) and at
    a comma before "and", "but", "while" or "though", which the clause
    starts without; on one line."""
    ends = r"[.;:!?](?=\s)|\n[ \t]*\n|,(?=\s+(?:and|but|while|though)\b)"
    start = 0
    for end in [found.start() for found in re.finditer(ends, text)] + [len(text)]:
        piece = text[start:end]
        words = re.sub(r"^[.;:!?,]?\s*(?:(?:and|but|while|though)\b)?", "", piece)
        if words.strip():
            yield line_of(text, start + len(piece) - len(words.lstrip())), " ".join(words.split())
        start = end


# A shell gives a program that a signal ended the status 128 and the
# signal's number.
SIGNAL_BASE = 128
STATUS = re.compile(r"\b(?:status|exits with)\s+(\d+)\b")
EXIT_STATUS = "tests/fixtures/exit_status.txt"


def is_status(number: int, status: int) -> bool:
    return number == status or number > SIGNAL_BASE


def check_exit_status(path: str, text: str, status: int) -> list:
    """Every status that the text gives is the one the program exits with,
    or one of a death by a signal."""
    return [f"{path}:{line}: says the tool ends with status {number}; it exits with {status} "
            f"({EXIT_STATUS}), or dies by a signal (status {SIGNAL_BASE} and its number in a shell)"
            for line, clause in clauses(text) for number in map(int, STATUS.findall(clause))
            if not is_status(number, status)]


def check_manual_exit_status(path: str, status: int) -> list:
    """The manual page's EXIT STATUS section tags each status it explains
    (.TP, then .B STATUS): the program's, which it must explain, or a
    signal's. A tag that is no number is left alone."""
    text = Path(path).read_text(encoding="utf-8")
    section = re.search(r"^\.SH EXIT STATUS\n.*?(?=^\.SH |\Z)", text, re.MULTILINE | re.DOTALL)
    if not section:
        return [f"{path}: no .SH EXIT STATUS section"]
    tags = [(line_of(text, found.start(1)), found.group(1))
            for found in re.compile(r"^\.TP\n(.*)$", re.MULTILINE).finditer(text, section.start(), section.end())]
    numbers = [int(tag[3:]) if re.fullmatch(r"\.B \d+", tag) else None for _, tag in tags]
    problems = [f"{path}:{line}: the EXIT STATUS section gives the status {tag!r}; the tool exits with "
                f"{status} ({EXIT_STATUS}), or dies by a signal (status {SIGNAL_BASE} and its number)"
                for (line, tag), number in zip(tags, numbers) if number is not None and not is_status(number, status)]
    if status not in numbers:
        problems.append(f"{path}: the EXIT STATUS section has no entry for {status}, the status the tool "
                        f"exits with ({EXIT_STATUS}): \".TP\", then \".B {status}\"")
    return problems


# A real client identifier has 18 or 19 digits today, as the README says.
IDENTIFIER_DIGITS = (18, 19)
COLUMNS = re.compile(r"\b(\d+)[ -]columns?\b")
CHARACTERS = re.compile(r"\b(\d+)(?:\s+(?:or|to)\s+(\d+))?\s+characters\b")


def columns(row: str) -> int:
    """The columns a terminal gives a row: two for a wide character, none
    for a combining one."""
    return sum(0 if unicodedata.combining(c) else 2 if unicodedata.east_asian_width(c) in "WF" else 1
               for c in row)


def check_widths(path: str, text: str, texts: dict, wanted: tuple) -> list:
    """How wide the banner is and how long the link, where the text says
    so: a clause that gives a number of columns and names the banner (and
    not the link) gives the banner's width; one that names the link, the
    width that shows a link on one line; and a number of characters of the
    link, its length with a real identifier. `wanted` names what the text
    must give at least once."""
    width = max(columns(row) for row in texts["banner"].splitlines())
    tails = [len(tail) for tail in texts["tails"].values()]
    shortest = len(texts["head"]) + min(tails) + min(IDENTIFIER_DIGITS)
    longest = len(texts["head"]) + max(tails) + max(IDENTIFIER_DIGITS)
    lengths = f"{shortest} to {longest}" if longest > shortest + 1 else f"{shortest} or {longest}"
    source = ("tests/fixtures/link_head.txt, an identifier of "
              f"{' or '.join(map(str, IDENTIFIER_DIGITS))} digits and a tail of link_tails.txt")
    problems, given = [], set()
    for line, clause in clauses(text):
        names_link = re.search(r"\blinks?\b", clause)
        for number in map(int, COLUMNS.findall(clause)):
            if names_link:
                given.add("link columns")
                if number < longest:
                    problems.append(f"{path}:{line}: says the link shows on one line at {number} columns; "
                                    f"it is up to {longest} characters long ({source})")
            elif "banner" in clause:
                given.add("banner")
                if number != width:
                    problems.append(f"{path}:{line}: says the banner is {number} columns wide; the widest row "
                                    f"of tests/fixtures/title_banner.txt is {width} columns")
        for found in CHARACTERS.finditer(clause) if names_link else []:
            given.add("link length")
            low, high = int(found.group(1)), int(found.group(2) or found.group(1))
            if (low, high) != (shortest, longest):
                problems.append(f"{path}:{line}: gives the link as {found.group(0)}; it is {lengths} "
                                f"characters long ({source})")
    examples = {"banner": "\"the banner is N columns wide\"", "link length": "\"the link, N or M characters\"",
                "link columns": "\"at N columns the link shows on one line\""}
    return problems + [f"{path}: says nowhere how wide the banner is or how long the link, such as {examples[what]}"
                       for what in wanted if what not in given]


# How the README's list of what each level grants may name flags: by name in
# backticks, as these words, or as "managing" alone (not "managing
# channels"), which means every flag that manages, up to bit 32. Words that
# deny what follows them in their clause, and words that claim every flag of
# bits 0 to 32.
FLAG_WORDS = {"kicking": ["KICK_MEMBERS"], "banning": ["BAN_MEMBERS"],
              "managing": [name for bit, (name, _) in FLAGS.items() if name.startswith("MANAGE_")
                           and bit in LISTED_BITS]}
FLAG_BITS = {name: bit for bit, (name, _) in FLAGS.items()}
DENIALS = {"neither", "nor", "not", "no", "without", "but", "except"}
EVERY_FLAG = re.compile(r"\beverything\b|\bevery flag\b")
CLAIM_WORD = re.compile(r"`([^`]+)`|\b(kicking|banning|managing(?=\s*(?:[,.;:)]|$|\b(?:or|and|nor)\b))"
                        r"|neither|nor|not|no|without|but|except|plus)\b")


def level_items(path: str) -> list:
    """Each item of the README's list of what each level grants: its line,
    its level's label, and its text on one line."""
    items, item = [], None
    for number, line in enumerate(hand_written_markdown_lines(path).splitlines(), 1):
        labelled = re.match(r"[-*+]\s+(?:\*\*)?`([^`]+)`(?:\*\*)?(.*)", line)
        if labelled:
            item = [number, labelled.group(1), labelled.group(2)]
            items.append(item)
        elif item and line.startswith((" ", "\t")) and line.strip():
            item[2] += " " + line.strip()
        else:
            item = None
    return items


class Claims(NamedTuple):
    """What a clause says of a level: the flags it says the level grants
    or not (each with the words that say it), whether it says "everything",
    and the level and flags of "`LEVEL` plus FLAGS"."""
    flags: list
    everything: bool
    base: object
    added: list


def claims_of(clause: str, levels: dict) -> Claims:
    claims = Claims([], bool(EVERY_FLAG.search(clause)), None, [])
    denied, previous = False, None
    for found in CLAIM_WORD.finditer(clause):
        quoted, word = found.groups()
        names = [quoted] if quoted in FLAG_BITS else FLAG_WORDS.get(word, [])
        if word in DENIALS:
            denied = True
        elif word == "plus":
            claims = claims._replace(base=levels.get(previous))
        elif claims.base:
            claims.added.extend(names)
        else:
            claims.flags.extend((name, not denied, found.group(0)) for name in names)
        previous = quoted
    return claims


def check_level_claims(path: str, texts: dict) -> list:
    """What the README's list says each level grants, against its value: a
    flag that a clause names after a denial must be one it lacks, any other
    one that it has; "everything" claims every flag of bits 0 to 32 but
    those denied; "`LEVEL` plus FLAGS" claims that level's flags and those."""
    levels = {level.label: level for level in texts["levels"]}
    problems = []
    for line, label, text in level_items(path):
        level = levels.get(label)
        for _, clause in clauses(text) if level else []:
            claims = claims_of(clause, levels)
            where = f"{path}:{line}: `{label}`'s entry"
            value = f"its permission value {level.value} in tests/fixtures/link_tails.txt"
            problems += [f"{where} says it {'grants' if granted else 'does not grant'} {name} "
                         f"(bit {FLAG_BITS[name]}), from {said!r}; {value} {'does not set' if granted else 'sets'} it"
                         for name, granted, said in claims.flags if level.grants(FLAG_BITS[name]) != granted]
            denied = {FLAG_BITS[name] for name, granted, _ in claims.flags if not granted}
            lacking = [FLAGS[bit][0] for bit in LISTED_BITS if bit not in denied and not level.grants(bit)]
            if claims.everything and lacking:
                problems.append(f"{where} says it grants everything in {clause!r}; {value} "
                                f"does not set {', '.join(lacking)}")
            if claims.base:
                claimed = claims.base.value | sum(1 << FLAG_BITS[name] for name in claims.added)
                added = ", ".join(claims.added) or "nothing"
                if claimed != level.value:
                    problems.append(f"{where} says it is `{claims.base.label}` plus {added}, "
                                    f"which is {claimed}; {value} is not")
    return problems


def check_package_description(path: str, texts: dict) -> list:
    """The package description names the labels as upper-case words."""
    found = re.search(r'set\(\s*CPACK_PACKAGE_DESCRIPTION\s+"((?:[^"\\]|\\.)*)"',
                      Path(path).read_text(encoding="utf-8"))
    if not found:
        return [f"{path}: no set(CPACK_PACKAGE_DESCRIPTION \"...\")"]
    description = " ".join(found.group(1).split())
    word = r"\b[A-Z][A-Z0-9-]*[A-Z0-9]\b"
    lists = [re.findall(word, items.group(0)) for items in re.finditer(listed(word), description)]
    return check_labels(path, lists, texts, "{}")


def markdown_quotes(path: str) -> list:
    """A Markdown document's lines and its backticked texts (each on one
    line), where a quoted message would stand."""
    text = Path(path).read_text(encoding="utf-8")
    return [line.strip() for line in text.splitlines()] + re.findall(r"`([^`]+)`", readme_prose(path))


def manual_quotes(path: str) -> list:
    """The manual page's text lines and the texts between its quotation
    marks, with roff's escapes read as printed."""
    lines = [re.sub(r"\\f[BIRP]", "", line) for line in manual_text(path).splitlines()
             if not line.startswith(".")]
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
    folder, readme, manual, packaging, design = sys.argv[1:]
    texts = fixtures(Path(folder))
    messages = texts["stop messages"]
    prose = readme_prose(readme)
    readme_text, manual_text_lines = hand_written_markdown_lines(readme), manual_lines(manual)
    problems = (check_readme(readme, texts) + check_manual(manual, texts)
                + check_countdown_prose(readme, prose, texts)
                + check_countdown_prose(manual, manual_prose(manual), texts)
                + check_links(readme, Path(readme).read_text(encoding="utf-8"), texts)
                + check_links(manual, manual_text(manual), texts)
                + check_readme_labels(readme, prose, texts)
                + check_level_list(readme, texts)
                + check_level_claims(readme, texts)
                + check_exit_status(readme, readme_text, texts["status"])
                + check_exit_status(manual, manual_text_lines, texts["status"])
                + check_manual_exit_status(manual, texts["status"])
                + check_widths(readme, readme_text, texts, ("banner", "link length", "link columns"))
                + check_widths(manual, manual_text_lines, texts, ("banner",))
                + check_package_description(packaging, texts)
                + check_stop_messages(readme, markdown_quotes(readme), messages)
                + check_stop_messages(manual, manual_quotes(manual), messages)
                + check_stop_messages(design, markdown_quotes(design), messages))
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
