#!/usr/bin/env python3
"""The report step of scripts/check-unreached.sh.

Reads the server link's list of dropped sections (lld --print-gc-sections)
and a ctags file of src/, and prints what docs/unreached-kept.txt does not
hold:
  fn<TAB>key<TAB>source<TAB>full name    a function of src/ nothing reachable calls
  hook<TAB>Class::Method<TAB>file:line   a virtual function nothing overrides
The whole lists go to OUT/unreached-functions.tsv and OUT/unoverridden-hooks.tsv.
Exit code 1 when anything is printed, 2 on bad arguments or input.
"""
import argparse
import collections
import os
import re
import subprocess
import sys

DROPPED = re.compile(r"removing unused section (?P<file>.*):\(\.text\.(?P<sym>[^)\s]+)\)\s*$")
MEMBER = re.compile(r"^(?P<lib>.*/)?(?P<archive>libquarn_\w+)\.a\((?P<obj>[^()]*)\.o\)$")
# Our own functions: nested names that start in namespace quarn (const,
# volatile or ref-qualified members too). Library templates made for our
# types and lambdas' bodies start elsewhere.
OURS = re.compile(r"^_ZN[KVRO]*5quarn")


def read_kept(path):
    kept = {}
    if not path or not os.path.exists(path):
        return kept
    with open(path, encoding="utf-8") as f:
        for n, raw in enumerate(f, 1):
            line = raw.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            key, tab, reason = line.partition("\t")
            if not tab or not reason.strip():
                sys.stderr.write("%s:%d: a kept line is key<TAB>reason: %r\n" % (path, n, line))
                continue
            kept[key.strip()] = reason.strip()
    return kept


def demangle(symbols):
    if not symbols:
        return []
    tool = "c++filt"
    for cand in ("c++filt", "llvm-cxxfilt"):
        if subprocess.run(["sh", "-c", "command -v " + cand], capture_output=True).returncode == 0:
            tool = cand
            break
    out = subprocess.run([tool], input="\n".join(symbols) + "\n", capture_output=True, text=True, check=True).stdout
    names = out.split("\n")
    return names[:len(symbols)]


def entry_key(name):
    """Qualified name without its parameters, return type and 'quarn::'."""
    name = name.replace("(anonymous namespace)", "{anon}")
    depth, end = 0, len(name)
    for i, ch in enumerate(name):
        if ch == "<":
            depth += 1
        elif ch == ">":
            depth -= 1
        elif ch == "(" and depth == 0:
            end = i
            break
    head, depth, start = name[:end], 0, 0
    for i, ch in enumerate(head):
        if ch == "<":
            depth += 1
        elif ch == ">":
            depth -= 1
        elif ch == " " and depth == 0:
            start = i + 1          # a template function's return type comes first
    return head[start:].replace("quarn::", "")


def is_special(key):
    """Constructors, destructors and operators: their class shows through its other members."""
    parts = key.split("::")
    last = re.sub(r"<.*$", "", parts[-1])
    if last.startswith("~") or last.startswith("operator"):
        return True
    return len(parts) > 1 and last == re.sub(r"<.*$", "", parts[-2])


def source_index(root):
    """(area, file name) -> paths under src/, for naming an object's source."""
    index = collections.defaultdict(list)
    src = os.path.join(root, "src")
    for dirpath, _, files in os.walk(src):
        rel = os.path.relpath(dirpath, root).replace(os.sep, "/")
        parts = rel.split("/")
        if len(parts) < 2:
            continue
        for name in files:
            index[(parts[1], name)].append(rel + "/" + name)
    for paths in index.values():
        paths.sort()
    return index


def unreached_functions(link_log, root):
    rows = []
    with open(link_log, encoding="utf-8", errors="replace") as f:
        for line in f:
            m = DROPPED.search(line.strip())
            if not m or not OURS.match(m.group("sym")):
                continue
            member = MEMBER.match(m.group("file"))
            if not member:
                continue
            rows.append((m.group("sym"), member.group("archive"), member.group("obj")))
    index = source_index(root)
    found = set()
    for (sym, archive, obj), name in zip(rows, demangle([r[0] for r in rows])):
        key = entry_key(name)
        if not key or is_special(key) or re.search(r"::operator\b", name.split("(")[0]):
            continue
        area = archive[len("libquarn_"):].split("_")[0]
        where = "|".join(index.get((area, obj), [obj]))
        found.add((key, where, name))
    return sorted(found, key=lambda r: (r[1], r[0], r[2]))


def tag_fields(parts):
    fields = {}
    for p in parts[3:]:
        k, sep, v = p.partition(":")
        if sep:
            fields[k] = v
    return fields


def unoverridden_hooks(tags, root):
    declared, overridden = {}, collections.Counter()
    with open(tags, encoding="utf-8", errors="replace") as f:
        for line in f:
            if line.startswith("!"):
                continue
            parts = line.rstrip("\n").split("\t")
            if len(parts) < 4:
                continue
            name, path = parts[0], parts[1]
            fields = tag_fields(parts)
            props = fields.get("properties", "").split(",")
            if "virtual" not in props:
                continue
            if "override" in props or "final" in props:
                overridden[name] += 1
                continue
            if name.startswith("~"):
                continue
            rel = os.path.relpath(path, root) if os.path.isabs(path) else path
            line_no = fields.get("line", "0")
            cls = fields.get("class", "?").replace("quarn::", "")
            place = (rel, int(line_no) if line_no.isdigit() else 0)
            if name not in declared or place < declared[name][0]:
                declared[name] = (place, cls)
    hooks = []
    for name, ((rel, line_no), cls) in declared.items():
        if overridden[name] == 0:
            hooks.append(("%s::%s" % (cls, name), "%s:%d" % (rel, line_no)))
    return sorted(hooks, key=lambda h: (h[1].rsplit(":", 1)[0], int(h[1].rsplit(":", 1)[1]), h[0]))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--root", required=True, help="the checkout (its src/ names the sources)")
    ap.add_argument("--link-log", required=True, help="the link's output with --print-gc-sections")
    ap.add_argument("--tags", required=True, help="ctags file of src/ (kinds f,p; fields n,K,s; properties)")
    ap.add_argument("--kept", required=True, help="the list of entries kept on purpose")
    ap.add_argument("--out", help="folder for the two whole lists")
    args = ap.parse_args()
    for p in (args.link_log, args.tags):
        if not os.path.exists(p):
            sys.stderr.write("no such file: %s\n" % p)
            return 2
    root = os.path.abspath(args.root)
    kept = read_kept(args.kept)
    funcs = unreached_functions(args.link_log, root)
    hooks = unoverridden_hooks(args.tags, root)
    if args.out:
        os.makedirs(args.out, exist_ok=True)
        with open(os.path.join(args.out, "unreached-functions.tsv"), "w", encoding="utf-8") as f:
            f.writelines("%s\t%s\t%s\n" % r for r in funcs)
        with open(os.path.join(args.out, "unoverridden-hooks.tsv"), "w", encoding="utf-8") as f:
            f.writelines("%s\t%s\n" % h for h in hooks)
    shown = 0
    for key, where, name in funcs:
        if key not in kept:
            print("fn\t%s\t%s\t%s" % (key, where, name))
            shown += 1
    for key, where in hooks:
        if key not in kept:
            print("hook\t%s\t%s" % (key, where))
            shown += 1
    listed = {r[0] for r in funcs} | {h[0] for h in hooks}
    stale = sorted(k for k in kept if k not in listed)
    sys.stderr.write("unreached functions: %d, hooks nothing overrides: %d; %d not kept on purpose\n"
                     % (len(funcs), len(hooks), shown))
    for k in stale:
        sys.stderr.write("kept but no longer listed: %s\n" % k)
    return 1 if shown else 0


if __name__ == "__main__":
    sys.exit(main())
