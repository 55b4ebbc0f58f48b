"""The dialogue written as a short Python script, for comparing start-up."""
import os, sys, time

FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures")


def fixture(name):
    with open(os.path.join(FIXTURES, name), "rb") as file:
        return file.read()


BANNER, ID_PROMPT, LEVEL_PROMPT, HEAD, CREATE, STEPS = map(fixture, (
    "title_banner.txt", "id_prompt.txt", "level_prompt.txt", "link_head.txt", "create_block.txt",
    "countdown_steps.txt"))
TAILS = dict(line.split(b"\t") for line in fixture("link_tails.txt").splitlines())
out = sys.stdout.buffer
while True:
    out.write(BANNER + ID_PROMPT)
    out.flush()
    client_id = sys.stdin.buffer.readline()
    if not client_id:
        sys.exit(1)
    out.write(LEVEL_PROMPT)
    out.flush()
    label = sys.stdin.buffer.readline()
    if not label:
        sys.exit(1)
    tail = TAILS.get(label.rstrip(b"\r\n"))
    if tail:
        out.write(HEAD + client_id.rstrip(b"\r\n") + tail + b"\n")
    out.write(CREATE)
    for step in STEPS.splitlines(keepends=True):
        out.flush()
        time.sleep(1)
        out.write(step)
