#!/usr/bin/python3
"""Checks scripts/install-deps.sh's package lists against what the tests and
scripts use, on this machine: every Python module the tests and tools import
and every program the tests and scripts start must come from a Debian package
that the lists install (a listed package, one of their dependencies, or a
package every Debian system has). A module or program that is missing here,
or comes from a package the lists do not bring, is a failure, so a package
left out of the lists shows on any machine, not only on a fresh one.

check_packages.py SOURCE_DIR
"""
import ast
import os
import re
import shutil
import subprocess
import sys

SOURCE = os.path.abspath(sys.argv[1])

BASH_WORDS = set("""
alias bg bind break builtin caller cd command compgen complete compopt continue
declare dirs disown echo enable eval exec exit export false fc fg getopts hash help
history jobs kill let local logout mapfile popd printf pushd pwd read readarray
readonly return set shift shopt source suspend test times trap true type typeset
ulimit umask unalias unset wait case esac if then else elif fi for while until do
done function select in time coproc
""".split())


def run(argv):
    return subprocess.run(argv, capture_output=True, text=True)


def files(patterns):
    """Files under SOURCE (build trees left out) whose names match."""
    found = []
    for top, dirs, names in os.walk(SOURCE):
        dirs[:] = [d for d in dirs if not d.startswith(("build", ".git"))]
        for name in names:
            if any(re.fullmatch(p, name) for p in patterns):
                found.append(os.path.join(top, name))
    return sorted(found)


def in_folders(paths, folders):
    return [p for p in paths if os.path.relpath(p, SOURCE).split(os.sep)[0] in folders
            or os.path.dirname(p) == SOURCE]


# --- What the lists install -------------------------------------------------

# Scripts that need more than the test set, with the set that brings it.
OTHER_SETS = {"bench/peer_bench.py": "peers"}


def listed_packages(name="test"):
    r = run(["bash", os.path.join(SOURCE, "scripts/install-deps.sh"), "--list", name])
    if r.returncode != 0:
        sys.exit("install-deps.sh --list %s failed: %s" % (name, r.stderr))
    return set(r.stdout.split())


def installed_packages():
    """name -> (essential or required, [dependency alternatives], provides)."""
    r = run(["dpkg-query", "-W", "-f=${db:Status-Abbrev}\t${Package}\t${Essential}\t${Priority}"
             "\t${Pre-Depends}\t${Depends}\t${Provides}\n"])
    packages = {}
    for line in r.stdout.splitlines():
        status, name, essential, priority, pre, depends, provides = line.split("\t")
        if not status.startswith("ii"):
            continue
        alternatives = []
        for clause in filter(None, (c.strip() for c in (pre + "," + depends).split(","))):
            alternatives.append([re.sub(r"[:\s(].*", "", a.strip()) for a in clause.split("|")])
        provided = [re.sub(r"[:\s(].*", "", p.strip()) for p in provides.split(",") if p.strip()]
        packages[name] = (essential == "yes" or priority == "required", alternatives, provided)
    return packages


def brought_in(listed, packages):
    """The listed packages, what they depend on, and what every system has."""
    providers = {}
    for name, (_, _, provided) in packages.items():
        for p in provided:
            providers.setdefault(p, []).append(name)
    todo = [n for n, (base, _, _) in packages.items() if base] + [n for n in listed if n in packages]
    seen = set()
    while todo:
        name = todo.pop()
        if name in seen:
            continue
        seen.add(name)
        for alternatives in packages.get(name, (False, [], []))[1]:
            for a in alternatives:
                for candidate in [a] + providers.get(a, []):
                    if candidate in packages:
                        todo.append(candidate)
    return seen


OWNERS = {}


def owner(path):
    """The Debian package holding `path` (also through alternatives and the
    merged /usr), or None."""
    if not OWNERS:
        folder = "/var/lib/dpkg/info"
        for name in os.listdir(folder):
            if name.endswith(".list"):
                package = name[:-5].split(":")[0]
                with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as f:
                    for line in f:
                        OWNERS.setdefault(line.rstrip("\n"), package)
    candidates = [path, os.path.realpath(path)]
    for p in list(candidates):
        if p.startswith("/usr/"):
            candidates.append(p[4:])
        elif p.startswith(("/bin/", "/sbin/", "/lib/")):
            candidates.append("/usr" + p)
    for p in candidates:
        if p in OWNERS:
            return OWNERS[p]
    return None


# --- What the tests and scripts use ------------------------------------------

def python_sources():
    """(file, source text of Python code) from .py files and from the Python
    the tests run inline (string literals and here-documents)."""
    out = []
    for path in in_folders(files([r".*\.py"]), {"tests", "scripts", "tools", "bench"}):
        with open(path, encoding="utf-8") as f:
            out.append((path, f.read()))
    for path in in_folders(files([r".*\.(cpp|h)"]), {"tests", "bench", "tools"}):
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        for literal in re.findall(r'"((?:[^"\\\n]|\\.)*)"', text):
            code = literal.replace("\\n", "\n").replace('\\"', '"')
            if re.search(r"(^|[\n;])\s*(import|from)\s+[A-Za-z_]", code):
                out.append((path, code))
    for path in shell_scripts():
        with open(path, encoding="utf-8", errors="replace") as f:
            body, word = [], None
            for line in f:
                if word is None:
                    m = re.search(r"python3?\b.*<<-?\s*'?(\w+)'?", line)
                    word = m.group(1) if m else None
                elif line.strip() == word:
                    out.append((path, "".join(body)))
                    body, word = [], None
                else:
                    body.append(line)
    return out


def imported_modules(code):
    names = set()
    try:
        tree = ast.parse(code)
    except SyntaxError:
        for m in re.finditer(r"(?:^|[\n;])\s*import\s+([\w.]+(?:\s*,\s*[\w.]+)*)", code):
            names.update(n.strip().split(" ")[0] for n in m.group(1).split(","))
        for m in re.finditer(r"(?:^|[\n;])\s*from\s+([\w.]+)\s+import\s+(\w+)", code):
            names.add(m.group(1) + "." + m.group(2) if m.group(1) == "gi.repository" else m.group(1))
        return names
    for node in ast.walk(tree):
        if isinstance(node, ast.Import):
            names.update(a.name for a in node.names)
        elif isinstance(node, ast.ImportFrom) and node.module and node.level == 0:
            if node.module == "gi.repository":
                names.update("gi.repository." + a.name for a in node.names)
            else:
                names.add(node.module)
    return names


def module_files(names, folder):
    """For each module name, the file Python 3 loads for it from a script in
    `folder`: a path, "" for a module built into Python or in the source
    tree, None when it is not installed."""
    found = {}
    plain = []
    for name in names:
        if name.startswith("gi.repository."):
            typelib = name.split(".")[2]
            hits = [os.path.join(d, f) for d in ("/usr/lib/girepository-1.0",
                                                  "/usr/lib/x86_64-linux-gnu/girepository-1.0")
                    if os.path.isdir(d) for f in os.listdir(d) if f.startswith(typelib + "-")]
            found[name] = hits[0] if hits else None
        else:
            plain.append(name)
    probe = ("import importlib.util, sys\nsys.path.insert(0, sys.argv[1])\n"
             "for n in sys.argv[2:]:\n"
             " try:\n  s = importlib.util.find_spec(n)\n except Exception:\n  s = None\n"
             " print('-' if s is None else (s.origin or ''))")
    lines = run(["/usr/bin/python3", "-c", probe, folder] + plain).stdout.split("\n")
    for name, line in zip(plain, lines):
        line = line.strip()
        if line == "-":
            found[name] = None
        elif line in ("", "built-in", "frozen") or line.startswith(SOURCE):
            found[name] = ""
        else:
            found[name] = line
    return found


def shell_scripts():
    return [p for p in in_folders(files([r".*\.sh"]), {"tests", "scripts", "bench"})
            # (fresh-debian-check.sh runs on the host, with debootstrap)
            if os.path.basename(p) not in ("install-deps.sh", "fresh-debian-check.sh")] + \
           [p for p in (os.path.join(SOURCE, n) for n in ("run.sh", "test.sh")) if os.path.exists(p)]


def shell_programs(path):
    """The command words of a shell script (not its own functions)."""
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    functions = set(re.findall(r"^\s*(?:function\s+)?([\w-]+)\s*\(\)", text, re.M))
    words = set()
    heredoc = None
    for line in text.splitlines():
        if heredoc:
            if line.strip() == heredoc:
                heredoc = None
            continue
        m = re.search(r"<<-?\s*'?(\w+)'?", line)
        if m:
            heredoc = m.group(1)
        line = re.sub(r"(^|\s)#.*", "", line)
        line = re.sub(r"'[^']*'", "''", line)
        for part in re.split(r"\|\||&&|[|;&(`]|\$\(|\bthen\b|\bdo\b|\belse\b|\bexec\b|\bif\b|"
                             r"\bwhile\b|\buntil\b|!\s|\bsudo\b|\bcommand\b|\btime\b", line):
            tokens = part.split()
            while tokens and (re.match(r"^\w+=", tokens[0]) or tokens[0] in ("{", "}", "!")):
                tokens.pop(0)
            if not tokens:
                continue
            word = tokens[0].strip('"')
            if re.fullmatch(r"/?[\w./+-]+", word) and word not in BASH_WORDS and word not in functions:
                words.add(word)
    return words


def cpp_programs(path):
    """Programs the C++ tests start: the first word of an argument list
    ({"prog", ...}), execlp/posix_spawnp/HaveProgram arguments, and absolute
    paths of programs."""
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    words = set(re.findall(r'\{\s*"([\w./+-]+)"', text))
    words.update(re.findall(r'(?:execlp|execvp|posix_spawnp\([^,]+,|HaveProgram)\(?\s*"([\w./+-]+)"', text))
    words.update(re.findall(r'"(/usr/s?bin/[\w.+-]+)"', text))
    return words


def python_programs(code):
    words = set()
    try:
        tree = ast.parse(code)
    except SyntaxError:
        return words
    for node in ast.walk(tree):
        if isinstance(node, ast.Call) and node.args and isinstance(node.args[0], ast.List):
            first = node.args[0].elts[:1]
            if first and isinstance(first[0], ast.Constant) and isinstance(first[0].value, str):
                words.add(first[0].value)
    return words


def main():
    listed = listed_packages()
    packages = installed_packages()
    ours = brought_in(listed, packages)
    others = {n: brought_in(listed_packages(n), packages) for n in set(OTHER_SETS.values())}
    problems = []

    def check(what, where, path):
        package = owner(path)
        brought = others[OTHER_SETS[where]] if where in OTHER_SETS else ours
        if package is None:
            problems.append("%s (%s, used in %s) belongs to no Debian package" % (what, path, where))
        elif package not in brought:
            problems.append("%s (used in %s) comes from the Debian package %s, which "
                            "scripts/install-deps.sh does not install" % (what, where, package))

    modules = {}
    for path, code in python_sources():
        for name in imported_modules(code):
            modules.setdefault(name, path)
    by_folder = {}
    for name, path in modules.items():
        by_folder.setdefault(os.path.dirname(path), []).append(name)
    for folder, names in sorted(by_folder.items()):
        for name, found in sorted(module_files(names, folder).items()):
            where = os.path.relpath(modules[name], SOURCE)
            if found is None:
                problems.append("the Python module %s (imported in %s) is not installed: add its "
                                "Debian package to scripts/install-deps.sh" % (name, where))
            elif found:
                check("the Python module " + name, where, found)

    programs = {}
    for path in shell_scripts():
        for word in shell_programs(path):
            programs.setdefault(word, path)
    for path in in_folders(files([r".*\.(cpp|h)"]), {"tests", "bench"}):
        for word in cpp_programs(path):
            programs.setdefault(word, path)
    for path, code in python_sources():
        for word in python_programs(code):
            programs.setdefault(word, path)
    for word, path in sorted(programs.items()):
        where = os.path.relpath(path, SOURCE)
        if word.startswith(("./", "../")) or "/" in word and not word.startswith("/usr/"):
            continue  # the project's own scripts and built programs
        found = word if word.startswith("/") else shutil.which(word)
        if found and found.startswith("/usr/local/"):
            # A local program shadows Debian's; Debian's is the one to check.
            found = next((d + "/" + word for d in ("/usr/bin", "/usr/sbin", "/bin", "/sbin")
                          if os.access(d + "/" + word, os.X_OK)), None)
        if found is None or not os.access(found, os.X_OK) or os.path.isdir(found):
            continue  # not a program: a word of the project or a shell function
        if os.path.basename(word) in listed and owner(found) not in ours:
            continue  # a listed package's program found elsewhere on PATH (npm)
        check("the program " + word, where, found)

    for p in problems:
        print(p)
    print("checked %d Python modules and %d program names against %d listed packages"
          % (len(modules), len(programs), len(listed)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
