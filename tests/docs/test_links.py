"""Every relative link of README.md and the pages under docs/ leads somewhere: to a file or
folder of the tree, and, with a #fragment, to a heading of that file, by the rule the
repository's web view uses to make a heading's anchor."""
import glob
import os
import re
import tempfile
import unittest
import urllib.parse

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))

FENCE = re.compile(r"^(```|~~~).*?^\1[^\n]*$", re.M | re.S)
CODE_SPAN = re.compile(r"(`+)(.+?)\1", re.S)
LINK = re.compile(r"!?\[(?:[^\[\]]|\[[^\]]*\])*\]\(\s*<?([^)\s>]+)>?(?:\s+\"[^\"]*\")?\s*\)")
HEADING = re.compile(r"^#{1,6}[ \t]+(.+?)[ \t#]*$", re.M)


def without_code(text):
    """The text with fenced blocks and code spans blanked out: links and headings in code are
    examples, not links."""
    return CODE_SPAN.sub(lambda m: " ", FENCE.sub("", text))


def anchor_of(heading_text):
    """A heading's anchor: its text without markup, lower case, punctuation dropped (letters of
    any script, digits, '_' and '-' kept), each space a '-'."""
    text = CODE_SPAN.sub(lambda m: m.group(2), heading_text)
    text = re.sub(r"!?\[([^\]]*)\]\([^)]*\)", r"\1", text)
    text = re.sub(r"[*_]{1,3}([^*_]+)[*_]{1,3}", r"\1", text)
    text = text.strip().lower()
    return re.sub(r"[^\w\- ]", "", text).replace(" ", "-")


def anchors_in(text):
    """Every anchor the file's headings make; a repeated one gets -1, -2, … as the web view does."""
    seen = {}
    out = set()
    for match in HEADING.finditer(FENCE.sub("", text)):
        base = anchor_of(match.group(1))
        n = seen.get(base, 0)
        seen[base] = n + 1
        out.add(base if n == 0 else f"{base}-{n}")
    return out


def broken_links(page, root):
    """(target, why) for each relative link of `page` that leads nowhere."""
    with open(page, encoding="utf-8") as f:
        text = f.read()
    problems = []
    for match in LINK.finditer(without_code(text)):
        target = match.group(1)
        if re.match(r"^[a-z][a-z0-9+.-]*:", target, re.I):
            continue  # an address of its own (https:, mailto:)
        path_part, _, fragment = target.partition("#")
        path_part = urllib.parse.unquote(path_part)
        fragment = urllib.parse.unquote(fragment)
        file = os.path.normpath(os.path.join(os.path.dirname(page), path_part)) if path_part else page
        shown = os.path.relpath(file, root).replace(os.sep, "/")
        if not os.path.exists(file):
            problems.append((target, f"no file {shown}"))
            continue
        if fragment:
            if os.path.isdir(file) or not file.endswith(".md"):
                problems.append((target, f"a #fragment into {shown}, which has no headings"))
                continue
            with open(file, encoding="utf-8") as f:
                if fragment not in anchors_in(f.read()):
                    problems.append((target, f"no heading #{fragment} in {shown}"))
    return problems


def pages(root):
    return [os.path.join(root, "README.md")] + sorted(glob.glob(os.path.join(root, "docs", "*.md")))


class AnchorRule(unittest.TestCase):
    def test_headings_make_the_anchors_the_web_view_makes(self):
        cases = [
            ("Quick start", "quick-start"),
            ("Several at once, and retries", "several-at-once-and-retries"),
            ("Where config.yaml and the log files go", "where-configyaml-and-the-log-files-go"),
            ("Unattended: 自动同步 and 开机自动启动", "unattended-自动同步-and-开机自动启动"),
            ("设置: the settings", "设置-the-settings"),
            ("What `scripts/run.sh` builds", "what-scriptsrunsh-builds"),
            ("Cross-building for **Windows**", "cross-building-for-windows"),
            ("The `file_name` key", "the-file_name-key"),
        ]
        for heading, anchor in cases:
            with self.subTest(heading=heading):
                self.assertEqual(anchor_of(heading), anchor)

    def test_a_repeated_heading_is_numbered_and_code_is_no_heading(self):
        text = "# Notes\n\n## Notes\n\n```sh\n# not a heading\n```\n\n### Notes\n"
        self.assertEqual(anchors_in(text), {"notes", "notes-1", "notes-2"})


class FindsBrokenLinks(unittest.TestCase):
    def test_each_kind_of_broken_link_is_named_and_good_ones_pass(self):
        with tempfile.TemporaryDirectory() as root:
            os.mkdir(os.path.join(root, "docs"))
            with open(os.path.join(root, "docs", "other.md"), "w", encoding="utf-8") as f:
                f.write("One line.\n\n## A part\n")
            with open(os.path.join(root, "config.example.yaml"), "w", encoding="utf-8") as f:
                f.write("a: 1\n")
            page = os.path.join(root, "README.md")
            with open(page, "w", encoding="utf-8") as f:
                f.write(
                    "# Top\n\n## 设置: the settings\n\n"
                    "[ok](docs/other.md#a-part) [ok](#设置-the-settings) [ok](config.example.yaml) "
                    "[ok](docs/) [ok](https://example.invalid/x) [ok](#top)\n"
                    "[gone](docs/missing.md) [no part](docs/other.md#b-part) [no part](#nowhere)\n"
                    "![gone](docs/missing.png) [into yaml](config.example.yaml#a)\n"
                    "`[in code](docs/missing-in-code.md)`\n\n"
                    "```\n[in a block](docs/missing-in-block.md)\n```\n")
            self.assertEqual(
                broken_links(page, root),
                [("docs/missing.md", "no file docs/missing.md"),
                 ("docs/other.md#b-part", "no heading #b-part in docs/other.md"),
                 ("#nowhere", "no heading #nowhere in README.md"),
                 ("docs/missing.png", "no file docs/missing.png"),
                 ("config.example.yaml#a", "a #fragment into config.example.yaml, which has no headings")])


class DocumentationLinks(unittest.TestCase):
    def test_every_relative_link_leads_to_a_file_and_heading_that_exist(self):
        self.assertGreater(len(pages(SOURCE)), 1, "README.md and the pages under docs/")
        for page in pages(SOURCE):
            with self.subTest(page=os.path.relpath(page, SOURCE)):
                self.assertEqual(broken_links(page, SOURCE), [])

    def test_each_page_under_docs_is_linked_from_the_readme(self):
        with open(os.path.join(SOURCE, "README.md"), encoding="utf-8") as f:
            readme = without_code(f.read())
        linked = {urllib.parse.unquote(m.group(1)).partition("#")[0] for m in LINK.finditer(readme)}
        for page in pages(SOURCE)[1:]:
            with self.subTest(page=os.path.relpath(page, SOURCE)):
                self.assertIn(os.path.relpath(page, SOURCE).replace(os.sep, "/"), linked)


if __name__ == "__main__":
    unittest.main()
