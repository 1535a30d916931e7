#!/usr/bin/env python3
"""Fails when docs/ARCHITECTURE.md says something the tree contradicts.

What a script can check, it checks:
- every name in backticks that looks like code (a class, function, macro,
  table or file name) occurs in the tree, so a rename or a removal that
  leaves the map behind fails here; so does every name of ours in the code
  blocks (the pictures): a qualified name, a name with our prefixes or one
  in CamelCase;
- a member named with its class (`Class::Member`) is a word of a file that
  declares that class (or the literal text is in the tree), so a member that
  never existed fails too;
- every path in backticks or in the "where is" table exists;
- the layer picture lists the layers in the order of the top CMakeLists.txt,
  which scripts/check-includes.py holds the includes to;
- no paragraph runs over 250 words and the whole stays within an hour's
  read (12,000 words).
"""
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DOC = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "docs", "ARCHITECTURE.md")
MAX_WORDS = 12000
MAX_PARAGRAPH = 250
# Words of the text in backticks that are no names of the tree: commands,
# options and values written as the user or the shell types them.
CODE_NAME = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*(::[A-Za-z_~][A-Za-z0-9_]*)*(\(\))?$")


def tracked_files():
    out = subprocess.run(["git", "ls-files"], cwd=ROOT, capture_output=True, text=True,
                         check=True).stdout
    return [f for f in out.splitlines() if f]


def words_of_tree(files):
    words = set()
    for name in files:
        if name.startswith("docs/") or name.endswith((".png", ".jpg", ".ods", ".xlsx", ".gz",
                                                      ".k2backup", ".bin", ".pdf")):
            continue
        path = os.path.join(ROOT, name)
        try:
            with open(path, encoding="utf-8", errors="replace") as f:
                words.update(re.findall(r"[A-Za-z_][A-Za-z0-9_]*", f.read()))
        except (IsADirectoryError, FileNotFoundError):
            pass
        words.update(re.findall(r"[A-Za-z_][A-Za-z0-9_]*", name))
    return words


# In the code blocks (pictures, commands): the words that are names of ours.
PICTURE_NAME = re.compile(r"(?<![\w.\-/])(?:[A-Za-z_]\w*::[A-Za-z_~]\w*|"
                          r"(?:C|Cx|Cv|CD|CJ|CRep|CRF_|Cxrp|g_p)[A-Z_]\w*|"
                          r"[A-Z][a-z0-9]+(?:[A-Z][A-Za-z0-9]*)+)(?![\w])")


def declarations(files):
    """Class, struct and namespace name -> the files that declare it."""
    declared = {}
    for name in files:
        if not name.endswith((".h", ".cpp")):
            continue
        try:
            with open(os.path.join(ROOT, name), encoding="utf-8", errors="replace") as f:
                text = f.read()
        except (IsADirectoryError, FileNotFoundError):
            continue
        for kind_name in re.findall(r"\b(?:class|struct|namespace)\s+([A-Za-z_]\w*)", text):
            declared.setdefault(kind_name, []).append(text)
    return declared


def member_missing(token, declared, tree_text):
    """For `Class::Member`: true when no file declaring Class has the word Member
    and the text is nowhere in the tree. Classes the tree does not declare
    (Qt's, the standard library's) are not ours to check."""
    parts = token.rstrip("()").split("::")
    if len(parts) != 2 or parts[0] not in declared:
        return False
    owner, member = parts
    word = re.compile(r"\b" + re.escape(member) + r"\b")
    if any(word.search(text) for text in declared[owner]):
        return False
    return token.rstrip("()") not in tree_text


def layers_of_cmake():
    with open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8") as f:
        match = re.search(r"foreach\(dir\s+([^)]*)\)", f.read())
    return [d for d in match.group(1).split() if d not in ("tests", "bench")]


def main():
    with open(DOC, encoding="utf-8") as f:
        text = f.read()
    files = tracked_files()
    file_set = set(files)
    folders = {os.path.dirname(f) for f in files}
    while True:
        more = {os.path.dirname(d) for d in folders} - folders
        if not more:
            break
        folders |= more
    words = words_of_tree(files)
    top = {f.split("/")[0] for f in files if "/" in f}
    faults = []

    declared = declarations(files)
    tree_text = "\n".join(t for texts in declared.values() for t in texts)

    # Code blocks hold pictures and commands: the names of ours in them are
    # checked as names; the prose's backticks are read below.
    blocks = re.findall(r"(?ms)^```.*?^```$", text)
    prose = re.sub(r"(?ms)^```.*?^```$", "", text)
    for token in sorted({t for block in blocks for t in PICTURE_NAME.findall(block)}):
        missing = [p for p in re.findall(r"[A-Za-z_][A-Za-z0-9_]*", token) if p not in words]
        if missing:
            faults.append(f"`{token}` (in a picture): {missing[0]} is nowhere in the tree")
        elif "::" in token and member_missing(token, declared, tree_text):
            faults.append(f"`{token}` (in a picture): no such member")
    for token in sorted(set(re.findall(r"`([^`\n]+)`", prose))):
        token = token.strip()
        if "/" in token and " " not in token:
            # A path from the top of the tree; "name.*" stands for the files
            # of one name.
            path = token.rstrip("/")
            if path.endswith(".*"):
                path = path[:-2]
            if path.split("/")[0] not in top or "<" in path or "*" in path:
                continue
            if (path not in file_set and path not in folders and
                    not any(f.startswith(path + ".") for f in files)):
                faults.append(f"`{token}`: no such file or folder")
        elif CODE_NAME.match(token) and not token.startswith("CMAKE_"):
            for part in re.findall(r"[A-Za-z_][A-Za-z0-9_]*", token):
                if part not in words:
                    faults.append(f"`{token}`: {part} is nowhere in the tree")
                    break
            else:
                if "::" in token and member_missing(token, declared, tree_text):
                    faults.append(f"`{token}`: no such member")

    picture = re.search(r"(?ms)^```\n(.*?)^```$", text[text.find("## Layers"):])
    if picture:
        shown = [w for w in re.findall(r"[a-z]+(?:/[a-z]+)?", picture.group(1))
                 if w in layers_of_cmake()]
        order = layers_of_cmake()
        seen = []
        for layer in shown:
            if layer not in seen:
                seen.append(layer)
        # Drawn lowest first or, as a stack, highest first.
        if seen != order and seen != order[::-1]:
            faults.append("the picture of the layers does not list them as CMakeLists.txt adds "
                          f"them: {' '.join(order)}")
    else:
        faults.append("no picture of the layers under \"## Layers\"")

    total = len(re.findall(r"\S+", text))
    if total > MAX_WORDS:
        faults.append(f"{total} words: more than an hour's read ({MAX_WORDS})")
    # A list's items count one by one.
    for paragraph in re.split(r"\n\s*\n|\n(?=- )", prose):
        count = len(re.findall(r"\S+", paragraph))
        if count > MAX_PARAGRAPH and not paragraph.lstrip().startswith("|"):
            faults.append(f"a paragraph of {count} words: {paragraph.strip()[:60]}...")

    for fault in faults:
        print(f"docs/ARCHITECTURE.md: {fault}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
