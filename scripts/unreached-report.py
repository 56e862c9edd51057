#!/usr/bin/env python3
"""The report step of scripts/check-unreached.sh.

Reads the server link's list of dropped sections (lld --print-gc-sections)
and a ctags file of src/, and prints what docs/unreached-kept.txt does not
hold:
  fn<TAB>key<TAB>source<TAB>full name    a function of src/ nothing reachable calls
  hook<TAB>Class::Method<TAB>file:line   a virtual function nothing overrides
A function's key is its qualified name; where the server's libraries define
that name more than once (overloads), the key carries its parameters too, so
that a kept overload never hides another one.
The whole lists go to OUT/unreached-functions.tsv and OUT/unoverridden-hooks.tsv.
The last line printed sums it up, whatever the outcome.
Exit code 1 when anything is printed, 2 on bad arguments or input.
"""
import argparse
import collections
import os
import glob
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


# Long library spellings of the parameter types, shortened in keys.
SPELLINGS = [
    ("std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >", "std::string"),
    ("std::basic_string_view<char, std::char_traits<char> >", "std::string_view"),
]


def short_spellings(text):
    for long, short in SPELLINGS:
        text = text.replace(long, short)
    return text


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
    return short_spellings(head[start:].replace("quarn::", ""))


def signature_key(name):
    """entry_key with the parameter list (and a member's qualifiers) behind it."""
    name = name.replace("(anonymous namespace)", "{anon}")
    depth = 0
    for i, ch in enumerate(name):
        if ch == "<":
            depth += 1
        elif ch == ">":
            depth -= 1
        elif ch == "(" and depth == 0:
            return entry_key(name) + short_spellings(name[i:].replace("quarn::", ""))
    return entry_key(name)


def function_symbols(path):
    """Our function symbols a library or program defines: mangled name -> the files ("archive(member)")."""
    out = subprocess.run(["nm", "--defined-only", "-P", "-A", path], capture_output=True, text=True,
                         errors="replace").stdout
    found = collections.defaultdict(set)
    for line in out.splitlines():
        head, sep, rest = line.rpartition(": ")
        parts = rest.split()
        if sep and len(parts) >= 2 and parts[1] in ("T", "t", "W", "w") and OURS.match(parts[0]):
            # nm -A names an archive member "lib.a[member.o]"; the link log "lib.a(member.o)".
            found[parts[0]].add(re.sub(r"\[(.*)\]$", r"(\1)", head))
    return found


def overloaded_keys(names):
    """Keys that stand for more than one signature among `names`."""
    signatures = collections.defaultdict(set)
    for name in names:
        signatures[entry_key(name)].add(signature_key(name))
    return {key for key, sigs in signatures.items() if len(sigs) > 1}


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


def unreached_functions(link_log, root, defined, program):
    """Functions of our libraries the program does not hold: their sections were dropped by the link,
    or their whole object file was never linked (nothing refers to anything in it)."""
    rows = []
    dropped = set()
    with open(link_log, encoding="utf-8", errors="replace") as f:
        for line in f:
            m = DROPPED.search(line.strip())
            if not m or not OURS.match(m.group("sym")):
                continue
            dropped.add(m.group("sym"))
            member = MEMBER.match(m.group("file"))
            if not member:
                continue
            rows.append((m.group("sym"), member.group("archive"), member.group("obj")))
    if program is not None:
        for sym, files in sorted(defined.items()):
            if sym in program or sym in dropped:
                continue
            for file in sorted(files):
                member = MEMBER.match(file)
                if member:
                    rows.append((sym, member.group("archive"), member.group("obj")))
    names = dict(zip(sorted(defined), demangle(sorted(defined))))
    overloaded = overloaded_keys(names.values())
    missing = sorted({r[0] for r in rows if r[0] not in names})
    names.update(zip(missing, demangle(missing)))
    index = source_index(root)
    found = set()
    for (sym, archive, obj), name in ((r, names[r[0]]) for r in rows):
        key = entry_key(name)
        if not key or is_special(key) or re.search(r"::operator\b", name.split("(")[0]):
            continue
        if key in overloaded:
            key = signature_key(name)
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
    ap.add_argument("--libs", help="the build folder whose libquarn_*.a name every function defined "
                                   "(without it, overloads share one key)")
    ap.add_argument("--program", help="the linked server program: functions of object files it never "
                                      "linked are unreached too (with --libs)")
    args = ap.parse_args()
    for p in (args.link_log, args.tags):
        if not os.path.exists(p):
            sys.stderr.write("no such file: %s\n" % p)
            return 2
    root = os.path.abspath(args.root)
    kept = read_kept(args.kept)
    archives = sorted(glob.glob(os.path.join(args.libs, "**", "libquarn_*.a"), recursive=True)) if args.libs else []
    if args.libs and not archives:
        sys.stderr.write("no libquarn_*.a under %s\n" % args.libs)
        return 2
    if args.program and not (args.libs and os.path.exists(args.program)):
        sys.stderr.write("--program needs --libs and the program: %s\n" % args.program)
        return 2
    defined = collections.defaultdict(set)
    for archive in archives:
        for sym, files in function_symbols(archive).items():
            defined[sym] |= files
    program = set(function_symbols(args.program)) if args.program else None
    funcs = unreached_functions(args.link_log, root, defined, program)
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
    for k in stale:
        sys.stderr.write("kept but no longer listed: %s\n" % k)
    fn_keys = {r[0] for r in funcs}
    hook_keys = {h[0] for h in hooks}
    kept_now = len([k for k in listed if k in kept])
    summary = ("unreached: %d (%d functions, %d hooks nothing overrides); kept: %d; not kept: %d; "
               "kept lines no longer listed: %d"
               % (len(listed), len(fn_keys), len(hook_keys), kept_now, len(listed) - kept_now, len(stale)))
    if args.out:
        with open(os.path.join(args.out, "summary.txt"), "w", encoding="utf-8") as f:
            f.write(summary + "\n")
    print(summary)
    return 1 if shown else 0


if __name__ == "__main__":
    sys.exit(main())
