"""The dialogue written as a short Python script, for comparing start-up."""
import sys, time

BANNER = open(__file__.replace("bench/torvikan.py", "tests/fixtures/title_banner.txt"), "rb").read()
TAILS = {b"ADMIN": b"7784619969", b"NORMAL": b"8589934591", b"KICK-BAN": b"7784619975"}
out = sys.stdout.buffer
while True:
    out.write(BANNER + b"ID: ")
    out.flush()
    client_id = sys.stdin.buffer.readline()
    if not client_id:
        sys.exit(1)
    out.write(b"ADMIN/NORMAL/KICK-BAN: ")
    out.flush()
    label = sys.stdin.buffer.readline()
    if not label:
        sys.exit(1)
    tail = TAILS.get(label.rstrip(b"\r\n"))
    if tail:
        out.write(b"https://discord.com/oauth2/authorize?client_id=" + client_id.rstrip(b"\r\n")
                  + b"&scope=bot&permissions=" + tail + b"\n")
    out.write(b"\n    Create\n    \n")
    for step in (b"1\n", b"2\n", b"3\n"):
        out.flush()
        time.sleep(1)
        out.write(step)
