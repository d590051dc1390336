#!/usr/bin/env python3
"""Fails when a quoted #include under src/ runs against the layering the build states.

Three rules:
- the libraries' links form no circle;
- a file's library links the library of every header it includes, itself and directly (the
  links come from CMake: the manifest configure writes, one line per library);
- inside src/platform/ a folder includes only its own folder and those below it, in the order
  PLATFORM_ORDER.

Usage: check_layering.py MANIFEST SRC_DIR [--graph]
--graph also prints the structure the includes draw: each library and the ones it includes.
A manifest line is: library <TAB> source dir <TAB> sources (;-list) <TAB> direct links (;-list).
"""
import os
import re
import sys

# Lowest first: a platform folder may include its own and lower ones only.
PLATFORM_ORDER = ["engine", "world", "services", "kits"]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def read_manifest(path):
    libraries = {}  # library -> (set of its sources relative to src/, set of its direct links)
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line:
                continue
            name, src_dir, sources, links = line.split("\t")
            rel = set()
            for s in filter(None, sources.split(";")):
                full = s if os.path.isabs(s) else os.path.join(src_dir, s)
                rel.add(os.path.normpath(full))
            libraries[name] = (rel, {l for l in links.split(";") if l})
    return libraries


def folder_owners(libraries, src):
    """Each folder of src/ to the library that lists most of its sources: a header belongs to
    its folder's library (app/main.cpp, the program's own, does not make app/ the program's)."""
    counts = {}
    for name, (sources, _) in libraries.items():
        for s in sources:
            folder = os.path.relpath(os.path.dirname(s), src)
            counts.setdefault(folder, {}).setdefault(name, 0)
            counts[folder][name] += 1
    return {f: max(n, key=lambda k: (n[k], k)) for f, n in counts.items()}


def owner_of(rel_path, owners, exact):
    if rel_path in exact:
        return exact[rel_path]
    folder = os.path.dirname(rel_path)
    while folder:
        if folder in owners:
            return owners[folder]
        folder = os.path.dirname(folder)
    return None


def platform_folder(rel_path):
    parts = rel_path.split(os.sep)
    if len(parts) > 2 and parts[0] == "platform" and parts[1] in PLATFORM_ORDER:
        return parts[1]
    return None


def circles(libraries):
    """Each circle of links among our own libraries, as the path that closes it."""
    found, state = [], {}  # state: 1 on the walk's path, 2 done

    def walk(name, path):
        state[name] = 1
        for link in sorted(libraries[name][1]):
            if link not in libraries:
                continue  # a package, not one of ours
            if state.get(link) == 1:
                found.append(path[path.index(link):] + [link])
            elif link not in state:
                walk(link, path + [link])
        state[name] = 2

    for name in sorted(libraries):
        if name not in state:
            walk(name, [name])
    return found


def check(libraries, src, drawn=None):
    owners = folder_owners(libraries, src)
    # A file a library lists is its own even in a folder another library shares (app/main.cpp).
    exact = {}
    for name, (sources, _) in libraries.items():
        for s in sources:
            exact[os.path.relpath(s, src)] = name
    problems = []
    for root, _, files in os.walk(src):
        for file in sorted(files):
            if not file.endswith((".h", ".cpp")):
                continue
            path = os.path.join(root, file)
            rel = os.path.relpath(path, src)
            lib = owner_of(rel, owners, exact)
            with open(path, encoding="utf-8") as f:
                lines = f.readlines()
            for number, text in enumerate(lines, 1):
                m = INCLUDE.match(text)
                if not m:
                    continue
                included = m.group(1)
                if os.path.isfile(os.path.join(src, included)):
                    target = os.path.normpath(included)
                elif os.path.isfile(os.path.join(root, included)):
                    target = os.path.relpath(os.path.join(root, included), src)
                else:
                    continue  # not ours (a system header in quotes)
                where = f"src/{rel}:{number}"
                inc_lib = owner_of(target, owners, exact)
                if drawn is not None and lib and inc_lib and inc_lib != lib:
                    drawn.setdefault(lib, set()).add(inc_lib)
                if lib and inc_lib and inc_lib != lib and inc_lib not in libraries[lib][1]:
                    problems.append(f'{where}: {lib} includes "{included}" of {inc_lib} '
                                    f"but does not link {inc_lib} (src/CMakeLists.txt)")
                mine, theirs = platform_folder(rel), platform_folder(target)
                if mine and theirs and PLATFORM_ORDER.index(theirs) > PLATFORM_ORDER.index(mine):
                    problems.append(f'{where}: platform/{mine} includes "{included}" of the higher '
                                    f"platform/{theirs} ({' < '.join(PLATFORM_ORDER)})")
    return problems


def main(argv):
    graph = "--graph" in argv[3:]
    if len(argv) - graph != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    libraries = read_manifest(argv[1])
    drawn = {} if graph else None
    problems = [f"links run in a circle: {' -> '.join(c)} (src/CMakeLists.txt)"
                for c in circles(libraries)]
    problems += check(libraries, os.path.normpath(argv[2]), drawn)
    for lib in sorted(drawn or {}):
        print(f"{lib} -> {', '.join(sorted(drawn[lib]))}")
    for p in problems:
        print(p)
    if problems:
        print(f"layering: {len(problems)} include(s) against the layers")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
