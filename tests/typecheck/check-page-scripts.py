#!/usr/bin/env python3
"""Type-checks the scripts of pages against the page typings with the TypeScript compiler.

    check-page-scripts.py TSC TYPINGS WIDGET_FOLDER...

Every .html page of each folder is one program: its scripts in order (the files its
<script src> tags name and its inline scripts), with the typings, checked as JavaScript
(checkJs). Prints the compiler's findings and exits 1 when there are any.
"""
import html.parser
import os
import subprocess
import sys
import tempfile


class Scripts(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.items = []  # ("src", path) or ("inline", text)
        self._inline = None

    def handle_starttag(self, tag, attrs):
        if tag != "script":
            return
        attributes = dict(attrs)
        if attributes.get("src"):
            self.items.append(("src", attributes["src"]))
        else:
            self._inline = []

    def handle_data(self, data):
        if self._inline is not None:
            self._inline.append(data)

    def handle_endtag(self, tag):
        if tag == "script" and self._inline is not None:
            self.items.append(("inline", "".join(self._inline)))
            self._inline = None


def check_page(tsc, typings, page, scratch):
    parser = Scripts()
    with open(page, encoding="utf-8") as source:
        parser.feed(source.read())
    files = [typings]
    for number, (kind, value) in enumerate(parser.items):
        if kind == "src":
            if "://" in value:
                continue
            files.append(os.path.normpath(os.path.join(os.path.dirname(page), value)))
        else:
            inline = os.path.join(scratch, "%s.%d.js" % (os.path.basename(page), number))
            with open(inline, "w", encoding="utf-8") as out:
                out.write(value)
            files.append(inline)
    if len(files) == 1:
        return ""
    run = subprocess.run(
        [tsc, "--noEmit", "--allowJs", "--checkJs", "--target", "es2020", "--lib", "es2020,dom"]
        + files, capture_output=True, text=True)
    return run.stdout + run.stderr if run.returncode != 0 else ""


def main():
    if len(sys.argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    tsc, typings, folders = sys.argv[1], sys.argv[2], sys.argv[3:]
    findings = []
    pages = 0
    with tempfile.TemporaryDirectory() as scratch:
        for folder in folders:
            for root, _, names in os.walk(folder):
                for name in sorted(names):
                    if name.endswith((".html", ".htm")):
                        pages += 1
                        found = check_page(tsc, typings, os.path.join(root, name), scratch)
                        if found:
                            findings.append("%s:\n%s" % (os.path.join(root, name), found))
    if pages == 0:
        print("no pages found in " + ", ".join(folders), file=sys.stderr)
        return 1
    for finding in findings:
        print(finding)
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
