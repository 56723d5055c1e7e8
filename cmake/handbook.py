#!/usr/bin/env python3
"""Makes the handbook's HTML page from its Markdown text:

    handbook.py docs/handbuch.md OUTPUT_FOLDER VERSION

OUTPUT_FOLDER receives handbuch.html and every picture the text shows, so that the page
opens offline from wherever the folder is put. Needs python3-markdown."""
import html
import pathlib
import re
import shutil
import sys

import markdown

PAGE = """<!DOCTYPE html>
<html lang="de">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>{title}</title>
<style>
body {{ font-family: "Segoe UI", "DejaVu Sans", Arial, sans-serif; line-height: 1.5;
       max-width: 52em; margin: 0 auto; padding: 1em 1.5em 3em; color: #1b1b1b; }}
h1 {{ border-bottom: 2px solid #3d6a99; padding-bottom: .2em; }}
h2 {{ border-bottom: 1px solid #c8d3de; padding-bottom: .15em; margin-top: 2em; }}
code, pre {{ font-family: Consolas, "DejaVu Sans Mono", monospace; font-size: .92em; }}
pre {{ background: #f3f5f7; border: 1px solid #dde3e9; padding: .6em .8em; overflow-x: auto; }}
code {{ background: #f3f5f7; padding: 0 .2em; }}
pre code {{ background: none; padding: 0; }}
table {{ border-collapse: collapse; margin: .8em 0; }}
th, td {{ border: 1px solid #c8d3de; padding: .3em .6em; text-align: left; vertical-align: top; }}
th {{ background: #eef2f6; }}
img {{ max-width: 100%; border: 1px solid #dde3e9; }}
.toc {{ background: #f7f9fb; border: 1px solid #dde3e9; padding: .3em 1em; }}
.version {{ color: #555; }}
</style>
</head>
<body>
{body}
<p class="version">Nahtstein {version}</p>
</body>
</html>
"""


def main() -> int:
    source = pathlib.Path(sys.argv[1])
    out = pathlib.Path(sys.argv[2])
    version = sys.argv[3]
    text = source.read_text(encoding="utf-8")
    out.mkdir(parents=True, exist_ok=True)

    # The pictures sit beside the text; each one shown is copied beside the page.
    pictures = sorted(set(re.findall(r"!\[[^\]]*\]\(([^)\s]+)\)", text)))
    for name in pictures:
        if "/" in name or "\\" in name or name.startswith("."):
            print(f"{source}: picture {name} is not a file beside the text", file=sys.stderr)
            return 1
        picture = source.parent / name
        if not picture.is_file():
            print(f"{source}: picture {name} is missing", file=sys.stderr)
            return 1
        shutil.copyfile(picture, out / name)
    # Pictures the text no longer shows do not stay in the folder that is handed out.
    for old in out.glob("*.png"):
        if old.name not in pictures:
            old.unlink()

    md = markdown.Markdown(extensions=["tables", "fenced_code", "toc", "sane_lists"],
                           extension_configs={"toc": {"title": "Inhalt", "toc_depth": "2-3"}})
    body = md.convert(text)
    title = re.search(r"^# (.+)$", text, re.M)
    page = PAGE.format(title=html.escape(title.group(1) if title else "Nahtstein"), body=body,
                       version=html.escape(version))
    (out / "handbuch.html").write_text(page, encoding="utf-8", newline="\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
