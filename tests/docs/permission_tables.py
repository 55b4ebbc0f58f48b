"""The permission tables of the README and the manual page: what each access
level grants, decoded bit by bit into Discord's flags. The levels are read
from tests/fixtures/link_tails.txt, which the unit tests hold to the
program's level table; the flag names live here, and nowhere else.

usage: permission_tables.py            fail when a copy differs from what is printed here
       permission_tables.py --write    rewrite both copies between their markers
       permission_tables.py --readme   print the README's table
       permission_tables.py --man      print the manual page's ACCESS LEVELS entries

Every form fails, naming the level and the bit, when a level's value sets a
bit that has no flag name below.
"""

from __future__ import annotations

import difflib
import re
import sys
import textwrap
from pathlib import Path
from typing import Callable, NamedTuple

SCRIPT = Path(__file__).resolve()
ROOT = SCRIPT.parents[2]
LEVELS_FILE = ROOT / "tests" / "fixtures" / "link_tails.txt"
WRITE_COMMAND = f"python3 {SCRIPT} --write"

# Discord's permission flags by bit, as its developer documentation names
# them, and whether each is elevated: where a server requires two-factor
# authentication for moderation, a bot may use it only if its owner uses it
# too. Bit 47 is one Discord leaves unused.
FLAGS = {
    0: ("CREATE_INSTANT_INVITE", False),
    1: ("KICK_MEMBERS", True),
    2: ("BAN_MEMBERS", True),
    3: ("ADMINISTRATOR", True),
    4: ("MANAGE_CHANNELS", True),
    5: ("MANAGE_GUILD", True),
    6: ("ADD_REACTIONS", False),
    7: ("VIEW_AUDIT_LOG", False),
    8: ("PRIORITY_SPEAKER", False),
    9: ("STREAM", False),
    10: ("VIEW_CHANNEL", False),
    11: ("SEND_MESSAGES", False),
    12: ("SEND_TTS_MESSAGES", False),
    13: ("MANAGE_MESSAGES", True),
    14: ("EMBED_LINKS", False),
    15: ("ATTACH_FILES", False),
    16: ("READ_MESSAGE_HISTORY", False),
    17: ("MENTION_EVERYONE", False),
    18: ("USE_EXTERNAL_EMOJIS", False),
    19: ("VIEW_GUILD_INSIGHTS", False),
    20: ("CONNECT", False),
    21: ("SPEAK", False),
    22: ("MUTE_MEMBERS", False),
    23: ("DEAFEN_MEMBERS", False),
    24: ("MOVE_MEMBERS", False),
    25: ("USE_VAD", False),
    26: ("CHANGE_NICKNAME", False),
    27: ("MANAGE_NICKNAMES", False),
    28: ("MANAGE_ROLES", True),
    29: ("MANAGE_WEBHOOKS", True),
    30: ("MANAGE_GUILD_EXPRESSIONS", True),
    31: ("USE_APPLICATION_COMMANDS", False),
    32: ("REQUEST_TO_SPEAK", False),
    33: ("MANAGE_EVENTS", False),
    34: ("MANAGE_THREADS", True),
    35: ("CREATE_PUBLIC_THREADS", False),
    36: ("CREATE_PRIVATE_THREADS", False),
    37: ("USE_EXTERNAL_STICKERS", False),
    38: ("SEND_MESSAGES_IN_THREADS", False),
    39: ("USE_EMBEDDED_ACTIVITIES", False),
    40: ("MODERATE_MEMBERS", True),
    41: ("VIEW_CREATOR_MONETIZATION_ANALYTICS", True),
    42: ("USE_SOUNDBOARD", False),
    43: ("CREATE_GUILD_EXPRESSIONS", False),
    44: ("CREATE_EVENTS", False),
    45: ("USE_EXTERNAL_SOUNDS", False),
    46: ("SEND_VOICE_MESSAGES", False),
    48: ("SET_VOICE_CHANNEL_STATUS", False),
    49: ("SEND_POLLS", False),
    50: ("USE_EXTERNAL_APPS", False),
    51: ("PIN_MESSAGES", False),
    52: ("BYPASS_SLOWMODE", False),
}
ADMINISTRATOR = 3
# The tables list bits 0 to 32, Discord's flags up to REQUEST_TO_SPEAK, for
# every level; a flag above them gets a row of its own when a level sets it.
LISTED_BITS = range(33)
LATER_BITS = [bit for bit in FLAGS if bit not in LISTED_BITS]
# Flags above bit 32 whose absence a bot's users notice first, and what a
# bot cannot do without each; Discord defines more.
NOTABLE_LATER_FLAGS = [
    (38, "post in threads and forum posts"),
    (35, "start public threads"),
    (36, "start private threads"),
    (40, "time members out"),
    (37, "use stickers from other servers"),
    (46, "send voice messages"),
    (49, "send polls"),
]

# Each copy: its file, the form it holds, the marker lines around it.
COPIES = [
    (ROOT / "README.md", "--readme",
     "<!-- permission table: printed by tests/docs/permission_tables.py -->\n",
     "<!-- end of permission table -->\n"),
    (ROOT / "docs" / "torvikan.1.in", "--man",
     '.\\" permission table: printed by tests/docs/permission_tables.py --man\n',
     '.\\" end of permission table\n'),
]


class Level(NamedTuple):
    label: str
    value: int

    def grants(self, bit: int) -> bool:
        return self.value >> bit & 1 == 1

    def later_bits(self) -> list[int]:
        return [bit for bit in LATER_BITS if self.grants(bit)]


def read_levels(path: Path = LEVELS_FILE) -> list[Level]:
    levels = []
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        found = re.fullmatch(r"([^\t]+)\t&.*&permissions=(\d+)", line)
        if not found:
            raise SystemExit(f"{path}, line {number}: wants a label, a tab and a tail that "
                             f"ends in &permissions=DIGITS: {line!r}")
        levels.append(Level(found.group(1), int(found.group(2))))
    return levels


def unnamed_bits(levels: list[Level]) -> list[str]:
    """A complaint for each bit that a level's value sets and no flag names."""
    return [f"{LEVELS_FILE}: {level.label}'s permission value {level.value} sets bit {bit}, "
            f"which has no flag name in FLAGS of {SCRIPT}"
            for level in levels for bit in range(level.value.bit_length())
            if level.grants(bit) and bit not in FLAGS]


def name(bit: int) -> str:
    return FLAGS[bit][0]


def quoted(text: str) -> str:
    return f"`{text}`"


def joined(items: list[str], last: str = "and") -> str:
    """"a", "a and b", "a, b and c" (or "a, b or c")."""
    return items[0] if len(items) == 1 else f"{', '.join(items[:-1])} {last} {items[-1]}"


class LaterGroups(NamedTuple):
    """The levels by what they have above bit 32: the flags they set
    themselves, all of them only through ADMINISTRATOR (which implies every
    permission), or none."""
    setting: list[Level]
    through_administrator: list[Level]
    without_any: list[Level]


def later_groups(levels: list[Level]) -> LaterGroups:
    groups = LaterGroups([], [], [])
    for level in levels:
        if level.later_bits():
            groups.setting.append(level)
        elif level.grants(ADMINISTRATOR):
            groups.through_administrator.append(level)
        else:
            groups.without_any.append(level)
    return groups


def cannot_without_later_flags(levels: list[Level], written: Callable[[str], str]) -> str:
    lacking = [f"{what} ({written(name(bit))})" for bit, what in NOTABLE_LATER_FLAGS]
    which = "either" if len(levels) == 2 else "any of them"
    return f"a bot invited with {which} cannot {joined(lacking, 'or')}."


def readme_table(levels: list[Level]) -> str:
    table_bits = [*LISTED_BITS, *[bit for bit in LATER_BITS
                                  if any(level.grants(bit) for level in levels)]]
    lines = ["| bit | flag |" + "".join(f" `{level.label}` |" for level in levels),
             "|---:|---|" + ":---:|" * len(levels)]
    for bit in table_bits:
        flag = quoted(name(bit)) + (" \\*" if FLAGS[bit][1] else "")
        cells = "".join(" yes |" if level.grants(bit) else " **no** |" for level in levels)
        lines.append(f"| {bit} | {flag} |{cells}")
    lines.append("| | permission value |" + "".join(f" {level.value} |" for level in levels))
    return "\n".join(lines) + "\n\n" + readme_above_bit_32(levels)


def readme_above_bit_32(levels: list[Level]) -> str:
    groups = later_groups(levels)

    def labels(group: list[Level]) -> str:
        return joined([quoted(level.label) for level in group])

    if groups.setting:
        text = (f"Discord defines more flags above bit 32. {labels(groups.setting)} sets those "
                "in the table's rows past bit 32; no other level's value sets any.")
    else:
        text = "Discord defines more flags above bit 32, and no level's value sets any of them."
    if groups.through_administrator:
        text += (f" {labels(groups.through_administrator)} gets them only through "
                 "`ADMINISTRATOR`, which implies every permission.")
    if groups.without_any:
        text += (f" {labels(groups.without_any)} grant none of them: "
                 + cannot_without_later_flags(groups.without_any, quoted))
    return filled(text)


# The manual page's text, in roff.

def roff_escaped(text: str) -> str:
    """A hyphen-minus in roff is \\-: a plain "-" may print as a hyphen,
    which cannot be copied as the label."""
    return text.replace("-", "\\-")


def filled(text: str) -> str:
    """Filled into lines of at most 78 columns, as the README's prose is,
    which keeps the manual page's source readable too; roff fills them again."""
    return "\n".join(textwrap.wrap(text, 78, break_long_words=False,
                                   break_on_hyphens=False)) + "\n"


def man_entries(levels: list[Level]) -> str:
    return "".join(man_level(level, levels[:index])
                   for index, level in enumerate(levels)) + man_above_bit_32(levels)


def man_level(level: Level, earlier: list[Level]) -> str:
    head = f".TP\n.B {roff_escaped(level.label)}\npermission value {level.value}:"
    withheld = [bit for bit in LISTED_BITS if not level.grants(bit)]
    if not withheld:
        return (head + " every flag from bit 0 to bit 32,\n.I including ADMINISTRATOR.\n"
                + man_later_flags(level))
    # A level before it whose flags are all among its own: this one reads as
    # that one plus a few.
    smaller = next((other for other in earlier if other.value != level.value
                    and other.value & level.value == other.value), None)
    if smaller:
        added = [name(bit) for bit in FLAGS if level.grants(bit) and not smaller.grants(bit)]
        return (head + f"\n.B {roff_escaped(smaller.label)}\n"
                + filled(f"plus {joined(added)}."))
    # ADMINISTRATOR first: it is the one that matters most.
    withheld.sort(key=lambda bit: bit != ADMINISTRATOR)
    names = joined([name(bit) for bit in withheld], "or")
    granted = len(LISTED_BITS) - len(withheld)
    return (head + f" {granted} of the 33 flags in bits 0 to 32.\nIt does\n.I not\n"
            + filled(f"grant {names}.") + man_later_flags(level))


def man_later_flags(level: Level) -> str:
    names = [name(bit) for bit in level.later_bits()]
    return filled(f"Above bit 32 it grants {joined(names)}.") if names else ""


def man_labels(levels: list[Level]) -> str:
    """Bold labels in a sentence: "A", "A and B", "A, B and C"."""
    lines = []
    for index, level in enumerate(levels):
        label = roff_escaped(level.label)
        if index > 0 and index + 1 == len(levels):
            lines.append("and")
        lines.append(f".BR {label} ," if index + 2 < len(levels) else f".B {label}")
    return "".join(line + "\n" for line in lines)


def man_above_bit_32(levels: list[Level]) -> str:
    groups = later_groups(levels)
    if groups.setting:
        text = (".PP\nDiscord defines more flags above bit 32.\n" + man_labels(groups.setting)
                + "sets those its entry names; no other level's value sets any.\n")
    else:
        text = ".PP\n" + filled("Discord defines more flags above bit 32, "
                                "and no level's value sets any of them.")
    if groups.through_administrator:
        text += (man_labels(groups.through_administrator)
                 + "gets them only through ADMINISTRATOR, which implies every permission.\n")
    if groups.without_any:
        text += man_labels(groups.without_any) + filled(
            "grant none of them: " + cannot_without_later_flags(groups.without_any, str))
    return text


FORMS = {"--readme": readme_table, "--man": man_entries}


def between_markers(text: str, path: Path, begin: str, end: str) -> tuple[str, str, str]:
    """The text before the copy (its opening marker included), the copy, and
    the text after it."""
    if text.count(begin) != 1 or text.count(end) != 1 or text.index(end) < text.index(begin):
        raise SystemExit(f"{path}: wants each of the permission table's markers once, "
                         f"in this order:\n{begin}{end}")
    before, rest = text.split(begin)
    copy, after = rest.split(end)
    return before + begin, copy, end + after


def read(path: Path) -> tuple[str, str]:
    """The file's text with LF line ends, and the line end of its first
    line: a checkout on Windows may have turned every LF into CR LF."""
    text = path.read_bytes().decode("utf-8")
    line_end = "\r\n" if text.split("\n", 1)[0].endswith("\r") else "\n"
    return text.replace(line_end, "\n"), line_end


def check(levels: list[Level]) -> bool:
    all_agree = True
    for path, form, begin, end in COPIES:
        _, found, _ = between_markers(read(path)[0], path, begin, end)
        expected = FORMS[form](levels)
        if found != expected:
            diff = difflib.unified_diff(found.splitlines(keepends=True),
                                        expected.splitlines(keepends=True),
                                        str(path), f"permission_tables.py {form}")
            print(f"{path}: the permission table is out of date:\n{''.join(diff)}")
            all_agree = False
    if not all_agree:
        print(f"rewrite both copies with: {WRITE_COMMAND}")
    return all_agree


def write(levels: list[Level]) -> None:
    for path, form, begin, end in COPIES:
        text, line_end = read(path)
        before, found, after = between_markers(text, path, begin, end)
        expected = FORMS[form](levels)
        if found != expected:
            path.write_bytes((before + expected + after).replace("\n", line_end).encode("utf-8"))
            print(f"rewrote the permission table in {path}")


def main(arguments: list[str]) -> int:
    if arguments not in ([], ["--write"], ["--readme"], ["--man"]):
        print("usage: permission_tables.py [--write | --readme | --man]", file=sys.stderr)
        return 2
    levels = read_levels()
    complaints = unnamed_bits(levels)
    if complaints:
        print("\n".join(complaints), file=sys.stderr)
        return 1
    if not arguments:
        return 0 if check(levels) else 1
    if arguments == ["--write"]:
        write(levels)
    else:
        sys.stdout.write(FORMS[arguments[0]](levels))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
