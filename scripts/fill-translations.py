#!/usr/bin/env python3
"""Fills the unfinished entries of translations/*.ts after `update_translations` added them.

    scripts/fill-translations.py [PORTUGUESE.tsv ...]

English: every unfinished entry of karvel_en.ts takes its source text (the sources are English).
Portuguese: each TSV line is CONTEXT<TAB>ENGLISH SOURCE<TAB>PORTUGUESE, with \\n, \\r and \\t
written as escapes; the matching entry of karvel_pt.ts takes the Portuguese text, finished or
not. Lists the Portuguese entries still unfinished. Run `update_translations` again afterwards
so that lupdate writes the files in its own layout.
"""
import html
import re
import sys
from pathlib import Path
from xml.sax.saxutils import escape

ROOT = Path(__file__).resolve().parent.parent / "translations"
MESSAGE = re.compile(
    r"(<message>\s*<source>)(.*?)(</source>\s*(?:<comment>.*?</comment>\s*)?)"
    r"<translation(?: type=\"unfinished\")?>(.*?)</translation>",
    re.S)
CONTEXT = re.compile(r"<context>\s*<name>(.*?)</name>(.*?)</context>", re.S)


def unescape_tsv(text):
    return text.replace("\\n", "\n").replace("\\r", "\r").replace("\\t", "\t").replace("\\\\", "\\")


BYTE = re.compile(r'<byte value="x([0-9a-fA-F]+)"/>')


def text_of(xml_text):
    # lupdate writes control characters (a CR) as <byte value="xd"/>.
    return html.unescape(BYTE.sub(lambda m: chr(int(m.group(1), 16)), xml_text))


def xml(text):
    out = escape(text, {'"': "&quot;", "'": "&apos;"})
    return re.sub(r"[\x00-\x08\x0b-\x1f]", lambda m: f'<byte value="x{ord(m.group(0)):x}"/>', out)


def fill(path, translate):
    data = path.read_text(encoding="utf-8")
    pending = []

    def context(match):
        name = text_of(match.group(1))

        def message(m):
            source = text_of(m.group(2))
            done = "type=\"unfinished\"" not in m.group(0)
            text = translate(name, source, done)
            if text is None:
                if not done:
                    pending.append((name, source))
                return m.group(0)
            return f"{m.group(1)}{m.group(2)}{m.group(3)}<translation>{xml(text)}</translation>"

        return match.group(0)[: match.start(2) - match.start(0)] + MESSAGE.sub(
            message, match.group(2)) + "</context>"

    path.write_text(CONTEXT.sub(context, data), encoding="utf-8")
    return pending


def main():
    table = {}
    for tsv in sys.argv[1:]:
        for number, line in enumerate(Path(tsv).read_text(encoding="utf-8").splitlines(), 1):
            if not line.strip():
                continue
            parts = line.split("\t")
            if len(parts) != 3:
                sys.exit(f"{tsv}:{number}: expected CONTEXT<TAB>SOURCE<TAB>PORTUGUESE")
            table[(parts[0], unescape_tsv(parts[1]))] = unescape_tsv(parts[2])
    fill(ROOT / "karvel_en.ts", lambda c, s, done: None if done else s)
    pending = fill(ROOT / "karvel_pt.ts", lambda c, s, done: table.get((c, s)))
    for name, source in pending:
        print(f"unfinished: {name}\t{source!r}")


if __name__ == "__main__":
    main()
