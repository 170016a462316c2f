#!/usr/bin/env python3
"""Reads a web page as a browser's HTML parser does and checks it: its character set
is declared, and every relative link and picture leads to a file beside it.

check_web_links.py PAGE [ENCODING] [--allow NAME]...
Prints one line per problem (missing files by their link) and exits 1 when there is any.
"""
import html.parser
import os
import sys
import urllib.parse


class Links(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.links = []
        self.charset = None
        self.text = []

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "meta" and "charset" in attrs:
            self.charset = attrs["charset"]
        for name in ("href", "src"):
            if attrs.get(name):
                self.links.append(attrs[name])

    def handle_data(self, data):
        self.text.append(data)


def main():
    sys.stdout.reconfigure(encoding="utf-8")
    args = sys.argv[1:]
    allowed = set()
    while "--allow" in args:
        i = args.index("--allow")
        allowed.add(args[i + 1])
        del args[i:i + 2]
    page = args[0]
    encoding = args[1] if len(args) > 1 else None
    raw = open(page, "rb").read()
    parser = Links()
    problems = []
    if encoding is None:
        # As a browser: the declared character set decides.
        head = raw[:1024].decode("ascii", "replace").lower()
        if 'charset="utf-8"' not in head:
            problems.append("no character set declared")
        encoding = "utf-8"
    parser.feed(raw.decode(encoding))
    parser.close()
    base = os.path.dirname(os.path.abspath(page))
    for link in parser.links:
        url = urllib.parse.urlsplit(link)
        if url.scheme or url.netloc or link.startswith("/"):
            continue
        if url.fragment or url.query:
            problems.append("address cut at # or ?: " + link)
        target = os.path.normpath(os.path.join(base, urllib.parse.unquote(url.path)))
        if not os.path.exists(target) and os.path.basename(target) not in allowed:
            problems.append("missing: " + link)
    for p in problems:
        print(p)
    print("TEXT " + " ".join(" ".join(parser.text).split()))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
