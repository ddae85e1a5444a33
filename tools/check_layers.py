#!/usr/bin/env python3
"""Fails on any dependency between source folders that points up the layer order or closes a cycle.

Usage: check_layers.py ROOT LAYERS

LAYERS lists ROOT's folders from the bottom layer to the top one, one layer per line (folders of
one layer separated by spaces; `#` starts a comment). A folder may use its own layer and the ones
below it; folders of one layer may use each other, but never in a cycle. A line
`allow A -> B  # why` lets one named edge stand until it is moved.

The edges read are C++ includes written from ROOT (`#include "folder/file.hpp"`), relative imports
of TypeScript and JavaScript files (`from './folder/x'`, `import('../y')`), and the
`target_link_libraries`, `pemo_subsystem` and `pemo_library` dependencies of the pemo_* libraries
in ROOT's CMakeLists.txt files. Each file belongs to the longest listed folder holding it. A script's
test file (`*.test.*`) is not bound: a test may drive its folder through a page above it.
"""
import os
import re
import sys

CPP_SUFFIXES = (".cpp", ".hpp", ".h", ".cc", ".inc")
SCRIPT_SUFFIXES = (".ts", ".tsx", ".js", ".jsx", ".mts")
SCRIPT_RESOLVE = ("", ".ts", ".tsx", ".js", ".jsx", "/index.ts", "/index.tsx", "/index.js")
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include\s+"([^"]+)"', re.M)
IMPORT = re.compile(r'''(?:\bfrom\s*|\bimport\s*\(?\s*|\brequire\s*\(\s*)['"](\.{1,2}/[^'"]*)['"]''')
CMAKE_CALL = re.compile(r"\b(pemo_subsystem|pemo_library|target_link_libraries|add_library)\s*\(([^)]*)\)", re.S)
CMAKE_KEYWORDS = {"PUBLIC", "PRIVATE", "INTERFACE", "DEPS", "SOURCES", "PKG", "STATIC", "SHARED", "OBJECT"}


def read_layers(path):
    """Answers ({folder: layer index}, {(from, to)} allowed, problems)."""
    layer_of, allowed, problems = {}, set(), []
    index = 0
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            allow = re.fullmatch(r"allow\s+(\S+)\s*->\s*(\S+)", line)
            if allow:
                allowed.add((allow.group(1), allow.group(2)))
                continue
            for folder in line.split():
                folder = folder.strip("/")
                if folder in layer_of:
                    problems.append(f"{path}:{number}: {folder} is listed twice")
                layer_of[folder] = index
            index += 1
    return layer_of, allowed, problems


def owner(relative, layer_of):
    """The longest listed folder holding `relative` (a path from the root), or None."""
    best = None
    for folder in layer_of:
        if folder == "." or relative == folder or relative.startswith(folder + "/"):
            if best is None or best == "." or len(folder) > len(best):
                best = folder
    return best


def is_script_test(name):
    return name.endswith(SCRIPT_SUFFIXES) and ".test." in name


def line_of(text, offset):
    return text.count("\n", 0, offset) + 1


def source_edges(root, layer_of, problems):
    """Yields (from folder, to folder, where, what) for every include and relative import."""
    unplaced = set()
    for directory, subdirs, files in os.walk(root):
        subdirs[:] = sorted(d for d in subdirs if d not in ("node_modules", "dist"))
        for name in sorted(files):
            if not name.endswith(CPP_SUFFIXES + SCRIPT_SUFFIXES) or is_script_test(name):
                continue
            path = os.path.join(directory, name)
            relative = os.path.relpath(path, root).replace(os.sep, "/")
            source = owner(relative, layer_of)
            if source is None:
                unplaced.add(os.path.dirname(relative) or ".")
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            for target, offset in targets(text, name, os.path.dirname(relative)):
                folder = owner(target, layer_of) if target is not None else None
                if folder is not None and folder != source:
                    yield source, folder, f"{os.path.join(root, relative)}:{line_of(text, offset)}", target
    for folder in sorted(unplaced):
        problems.append(f"{os.path.join(root, folder)}: a source folder in no layer; add it to the layer file")


def targets(text, name, directory):
    """The paths from the root that one file's includes or relative imports name."""
    if name.endswith(CPP_SUFFIXES):
        for m in INCLUDE.finditer(text):
            yield m.group(1), m.start()
        return
    for m in IMPORT.finditer(text):
        joined = os.path.normpath(os.path.join(directory, m.group(1))).replace(os.sep, "/")
        yield (None if joined.startswith("..") else joined), m.start()


def cmake_edges(root, layer_of):
    """Yields (from folder, to folder, where, what) for every link between the root's pemo_* libraries."""
    calls = []
    folder_of_library = {}
    for directory, subdirs, files in os.walk(root):
        subdirs.sort()
        if "CMakeLists.txt" not in files:
            continue
        path = os.path.join(directory, "CMakeLists.txt")
        here = owner(os.path.relpath(directory, root).replace(os.sep, "/"), layer_of)
        with open(path, encoding="utf-8") as f:
            text = re.sub(r"#[^\n]*", "", f.read())
        for m in CMAKE_CALL.finditer(text):
            words = m.group(2).split()
            if not words:
                continue
            target = words[0] if m.group(1) in ("target_link_libraries", "add_library") else "pemo_" + words[0]
            folder = library_folder(target, layer_of) or here
            if m.group(1) != "target_link_libraries" and target.startswith("pemo_"):
                folder_of_library[target] = folder
            if m.group(1) != "add_library":
                calls.append((folder, f"{path}:{line_of(text, m.start())}", deps_of(m.group(1), words[1:])))
    for folder, where, deps in calls:
        for dep in deps:
            to = folder_of_library.get(dep)
            if folder is not None and to is not None and to != folder:
                yield folder, to, where, dep


def library_folder(target, layer_of):
    """pemo_platform_x11 belongs to platform/x11 when that folder is listed (pemo_platform_audio_out to
    platform/audio_out)."""
    if not target.startswith("pemo_"):
        return None
    named = [f for f in layer_of if "pemo_" + f.replace("/", "_") == target]
    if named:
        return max(named, key=len)
    parts = target[len("pemo_"):].split("_")
    for cut in range(len(parts), 0, -1):
        folder = "/".join(parts[:cut])
        if folder in layer_of:
            return folder
    return None


def deps_of(command, words):
    if command == "target_link_libraries":
        return [w for w in words if w not in CMAKE_KEYWORDS]
    deps, taking = [], False
    for w in words:
        if w in CMAKE_KEYWORDS:
            taking = w == "DEPS"
        elif taking:
            deps.append(w)
    return deps


def cycles(edges):
    """The edges that lie on a cycle (Tarjan's strongly connected components)."""
    graph = {}
    for a, b in edges:
        graph.setdefault(a, set()).add(b)
        graph.setdefault(b, set())
    index, low, stack, on_stack, component = {}, {}, [], set(), {}

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on_stack.add(v)
        for w in sorted(graph[v]):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            while True:
                w = stack.pop()
                on_stack.discard(w)
                component[w] = v
                if w == v:
                    break

    for v in sorted(graph):
        if v not in index:
            visit(v)
    return {(a, b) for a, b in edges if component[a] == component[b]}


def main(argv):
    if len(argv) != 3:
        print("usage: check_layers.py ROOT LAYERS", file=sys.stderr)
        return 2
    root, layers = argv[1], argv[2]
    layer_of, allowed, problems = read_layers(layers)
    edges = list(source_edges(root, layer_of, problems)) + list(cmake_edges(root, layer_of))
    same_layer = {(a, b) for a, b, _, _ in edges if layer_of[a] == layer_of[b] and (a, b) not in allowed}
    on_cycle = cycles(same_layer)
    used_allowances = set()
    for a, b, where, what in edges:
        if (a, b) in allowed:
            used_allowances.add((a, b))
        elif layer_of[b] > layer_of[a]:
            problems.append(f"{where}: {a} -> {b} ({what}) points up: {b} is above {a} in {layers}")
        elif (a, b) in on_cycle:
            problems.append(f"{where}: {a} -> {b} ({what}) closes a cycle between folders of one layer")
    for a, b in sorted(allowed - used_allowances):
        problems.append(f"{layers}: allow {a} -> {b}: no such edge any more; remove the line")
    for line in problems:
        print(line)
    if problems:
        print(f"layer check: {len(problems)} problem(s) in {root}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
