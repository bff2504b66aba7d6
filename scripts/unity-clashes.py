#!/usr/bin/env python3
"""Names with internal linkage that two sources of one unity build define.

Usage: scripts/unity-clashes.py [BUILD_DIR]

The sources a library compiles in unity batches (cmake/VxTargets.cmake,
vx_unity_build) share one unit per batch. A helper in an anonymous namespace
or a static function of the same name in two of them either fails to compile
or, as an overload with other parameters, may be called in place of the
file's own. This lists such names per library, over all its batches (a new
file shifts the batches). The scan reads declarations that start a line, as
clang-format writes them; it is a guide, not a parser. Exit status 1 when it
finds any.
"""
import collections
import os
import re
import sys

KEYWORDS = {"if", "for", "while", "return", "switch", "namespace", "operator", "else", "case"}
DECLARATION = re.compile(
    r"^(?:static\s+)?(?:(?:inline|constexpr|const|[\w:<>,*&\s]+?)\s+)?[*&]?(\w+)\s*(?:\(|=|\{|;|\[)")
TYPE = re.compile(r"^(?:struct|class|enum(?:\s+class)?|using)\s+(\w+)")


def strip(source):
    source = re.sub(r"/\*.*?\*/", "", source, flags=re.S)
    source = re.sub(r"//[^\n]*", "", source)
    return re.sub(r'"(?:\\.|[^"\\])*"', '""', source)


def internal_names(path):
    """Names declared at namespace scope in an anonymous namespace, or static."""
    with open(path, encoding="utf-8", errors="replace") as handle:
        lines = strip(handle.read()).split("\n")
    names = set()
    depth = 0
    namespaces = []  # (is anonymous, depth at its opening)
    for line in lines:
        if re.match(r"\s*namespace\s*\{", line):
            namespaces.append((True, depth))
            depth += 1
            continue
        if re.match(r"\s*namespace\s+[\w:]+\s*\{", line):
            namespaces.append((False, depth))
            depth += 1
            continue
        # clang-format indents no namespace: a declaration at namespace scope
        # starts the line, a continuation line does not.
        at_namespace_scope = depth == len(namespaces) and line[:1].strip() != ""
        anonymous = any(is_anonymous for is_anonymous, _ in namespaces)
        if at_namespace_scope and (anonymous or line.startswith("static ")):
            match = DECLARATION.match(line)
            if match and match.group(1) not in KEYWORDS:
                names.add(match.group(1))
            match = TYPE.match(line)
            if match and anonymous:
                names.add(match.group(1))
        for char in line:
            if char == "{":
                depth += 1
            elif char == "}":
                depth -= 1
                if namespaces and namespaces[-1][1] == depth:
                    namespaces.pop()
    return names


def current_batches(build_dir):
    """The batch files build.ninja compiles; a regrouping leaves old ones behind."""
    with open(os.path.join(build_dir, "build.ninja")) as ninja:
        return set(re.findall(r"(\S+/Unity/unity_\d+_cxx\.cxx)(?:\s|$)", ninja.read()))


def unity_sources(build_dir):
    """Library name -> the sources its unity batches include."""
    libraries = collections.defaultdict(list)
    for batch in current_batches(build_dir):
        library = os.path.basename(os.path.dirname(os.path.dirname(batch)))[: -len(".dir")]
        with open(batch) as handle:
            libraries[library] += re.findall(r'#include "([^"]+)"', handle.read())
    return libraries


def main():
    build_dir = sys.argv[1] if len(sys.argv) > 1 else "build"
    found = False
    for library, sources in sorted(unity_sources(build_dir).items()):
        owners = collections.defaultdict(list)
        for source in sources:
            for name in internal_names(source):
                owners[name].append(os.path.basename(source))
        for name, files in sorted(owners.items()):
            if len(files) > 1:
                found = True
                print(f"{library}: {name} in {', '.join(sorted(files))}")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
