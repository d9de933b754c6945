#!/usr/bin/env python3
"""Writes the game's manual page (section 6, games) from its own --help and --version, so the
page says what the program says. Usage: make-manpage.py PROGRAM OUTPUT.6"""
import subprocess
import sys


def roff(text):
    """Text as roff takes it: backslashes doubled, a leading dot or quote kept literal."""
    text = text.replace("\\", "\\e").replace("-", "\\-")
    if text.startswith((".", "'")):
        text = "\\&" + text
    return text


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__ + "\n")
        return 2
    program, output = argv[1], argv[2]
    help_text = subprocess.run([program, "--help"], check=True, capture_output=True,
                               text=True).stdout
    version = subprocess.run([program, "--version"], check=True, capture_output=True,
                             text=True).stdout.split()[-1]
    lines = help_text.splitlines()
    out = [
        '.TH RANCH\\-COURIER 6 "" "ranch\\-courier %s" "Games"' % version,
        ".SH NAME",
        "ranch\\-courier \\- drive a truck and walk animals to the farm, the zoo and the city",
        ".SH SYNOPSIS",
        ".B ranch\\-courier",
        "[\\fIoptions\\fR]",
        ".SH DESCRIPTION",
        "A single\\-player 3D game: six animal modes (horse, lion, sheep, cow, deer, dog) of five",
        "levels each, plus a ten\\-level farm run. The player drives a truck to a parking place",
        "or a finish, or walks an animal on foot into the truck, a farm, a cage or a zoo,",
        "against a countdown, past traffic that stops for the truck.",
        "Progress and settings are kept in \\fI$XDG_DATA_HOME/ranch\\-courier\\fR and",
        "\\fI$XDG_CONFIG_HOME/ranch\\-courier\\fR; removing the game leaves them.",
    ]
    section = None
    for line in lines[1:]:
        if not line.strip():
            continue
        if not line.startswith(" "):
            section = line.rstrip(":")
            out.append(".SH " + roff(section.split(" (")[0].upper()))
            continue
        stripped = line.strip()
        indent = len(line) - len(stripped)
        if section is None and indent <= 2:
            if section is None and not any(l.startswith(".SH OPTIONS") for l in out):
                out.append(".SH OPTIONS")
            head, _, rest = stripped.partition("  ")
            out.append(".TP")
            out.append(".B " + roff(head.strip()))
            if rest.strip():
                out.append(roff(rest.strip()))
        elif section is not None and indent <= 2:
            out.append(".TP")
            out.append(".B " + roff(stripped))
        else:
            out.append(roff(stripped))
    out += [".SH FILES", ".TP", ".I PREFIX/share/games/ranch\\-courier",
            "the game's scenes, assets and configuration"]
    with open(output, "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
