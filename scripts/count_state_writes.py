#!/usr/bin/env python3
"""Counts where the window and the editors write the console's state, and the size of the main window.

A write is an assignment to a field of ConsoleState reached through a state expression (`S.`,
`f.S.`, `state().`, `host_.state().`, `state.`, `settings.`): `=`, a compound assignment, `++`,
`--`, `std::swap`, or a non-const reference bound to the field. Subscripts and member paths after the
field count as writes to that field (`S.Rows.CurrentCue = 3` writes `Rows`). Calls of member
functions on a field are not counted.

The fields are read from console/engine/console_state.h and console/engine/console_settings.h and
grouped: the engine's fields by the table below (a field missing from it fails the count, so a new
field is placed on purpose), every ConsoleSettings field as "settings" and every SessionState field as
"session".

Usage: count_state_writes.py [source root] [--list]
       --list  also prints each write as "path:line: field (group)"
"""

import pathlib
import re
import sys

# The engine state's fields by the part of the engine that owns them.
ENGINE_GROUPS = {
    "levels": [
        "MaxChannels", "MaxChannelIndex", "FadeInterval", "StepsPerSecond", "DmxOutBuffer", "CueLevels",
        "CurrentLevels", "TargetLevels", "LevelSteps", "UpDelayTicks", "DownDelayTicks", "RawChannels",
        "LedChannels", "MoverChannels", "DirectChannels", "ChannelLocked", "ChannelColors", "LedCurve",
        "Patch", "Fixtures", "OneToOnePatch", "UseRepPlot", "InterfaceType", "InterfacePort",
        "InterfaceOpen", "ArtNetPort", "RemotePort", "RemotePipeName", "ChannelGroups",
    ],
    "playback": [
        "Cues", "Rows", "FadeTick", "FadeTotalTicks", "FadeIdle", "UpTicks", "DownTicks", "GoWithCtrl",
        "GoWithShift", "UpDelayText", "DownDelayText", "ShownSeconds", "MasterFadeActive",
        "MasterFadeDelay", "MasterFadeStep", "MasterFadeFactor", "DimmerCheckRunning", "LiveMode",
        "AutoAdvance", "LiveChosen", "AutoAdvanceChosen", "CueChangesAllowed",
    ],
    "loops": ["SubLoopActive"],
    "bumps": ["BumpLevels", "BumpMembers", "BumpTimerIntervals", "BumpSceneTable", "BumpFadeSeconds"],
    "submasters": ["SubFlags", "SubChannelLevels", "SubInhibit", "SubSliders", "SubAdditive", "SubMoved",
                   "MidiControls"],
    "selection": ["ChannelSelected"],
}
GROUP_ORDER = ["levels", "playback", "loops", "bumps", "submasters", "selection", "settings", "session"]
FOLDERS = ["console/window", "console/editors"]


def strip_comments(text):
    """The text with comments and string literals blanked, line breaks kept."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("".join(ch if ch == "\n" else " " for ch in text[i:j]))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            out.append(c + " " * (j - i - 2) + c if j - i >= 2 else text[i:j])
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def struct_fields(text, struct):
    """The data members declared directly in `struct <name> ... { ... };`."""
    m = re.search(r"\bstruct\s+" + struct + r"\b[^;{]*\{", text)
    if not m:
        sys.exit(f"count_state_writes: struct {struct} not found")
    depth, i, body_start = 1, m.end(), m.end()
    while depth:
        depth += {"{": 1, "}": -1}.get(text[i], 0)
        i += 1
    body = text[body_start:i - 1]
    fields = []
    depth, stmt = 0, ""
    for ch in body:
        if ch == "{":
            depth += 1
        elif ch == "}":
            depth -= 1
        elif ch == ";" and depth == 0:
            decl = re.sub(r"\{[^}]*\}", "", stmt).split("=")[0].strip()
            if "(" not in decl and decl:
                name = re.search(r"(\w+)\s*(\[[^\]]*\])?\s*$", decl)
                if name:
                    fields.append(name.group(1))
            stmt = ""
            continue
        elif depth == 0:
            stmt += ch
    return fields


def field_groups(root):
    state_h = strip_comments((root / "console/engine/console_state.h").read_text())
    settings_h = strip_comments((root / "console/engine/console_settings.h").read_text())
    groups = {}
    for group, names in ENGINE_GROUPS.items():
        for name in names:
            groups[name] = group
    engine = struct_fields(state_h, "EngineState")
    unplaced = [f for f in engine if f not in groups]
    stale = [f for f in groups if f not in engine]
    if unplaced or stale:
        sys.exit(f"count_state_writes: engine fields not in the table: {unplaced}; gone from the state: {stale}")
    for name in struct_fields(settings_h, "ConsoleSettings"):
        groups[name] = "settings"
    for name in struct_fields(state_h, "SessionState"):
        groups[name] = "session"
    return groups


ROOT = r"(?:\b(?:\w+\s*(?:\.|->)\s*)*(?:S|state\(\)|state|settings)\s*(?:\.|->)\s*)"
ASSIGN = re.compile(r"\s*(?:(?:[-+*/%&|^]|<<|>>)?=(?!=)|\+\+|--)")


def skip_path(text, i):
    """The end of the subscripts and member names that follow a field (not member calls)."""
    n = len(text)
    while i < n:
        j = i
        while j < n and text[j] in " \t\n":
            j += 1
        if j < n and text[j] == "[":
            depth = 0
            while j < n:
                depth += {"[": 1, "]": -1}.get(text[j], 0)
                j += 1
                if depth == 0:
                    break
            i = j
            continue
        m = re.compile(r"(?:\.|->)\s*(\w+)").match(text, j)
        if m and not re.compile(r"\s*[(<]").match(text, m.end()):
            i = m.end()
            continue
        return i
    return i


def writes_in(text, groups):
    found = []
    field_re = re.compile(ROOT + r"(" + "|".join(sorted(groups, key=len, reverse=True)) + r")\b")
    for m in field_re.finditer(text):
        field = m.group(1)
        end = skip_path(text, m.end())
        before = text[:m.start()].rstrip()
        kind = None
        if ASSIGN.match(text, end):
            kind = "assign"
        elif before.endswith("++") or before.endswith("--"):
            kind = "assign"
        elif re.search(r"std::swap\(\s*$", before) or (re.search(r"std::swap\([^;]*$", before)
                                                         and text[end:end + 1] == ")"):
            kind = "assign"
        elif re.search(r"(?<!const)\s&\s*\w+\s*=\s*$", before) and not re.search(r"\bconst\b[^;{}]*$", before):
            kind = "reference"
        if kind:
            found.append((text.count("\n", 0, m.start()) + 1, field))
    return found


def class_members(text, name):
    """(public, total, public functions, public data) members declared in class <name>."""
    m = re.search(r"\bclass\s+" + name + r"\b[^;{]*\{", text)
    if not m:
        sys.exit(f"count_state_writes: class {name} not found")
    i, n = m.end(), len(text)
    access = "private"
    public = total = public_functions = public_data = 0
    stmt = ""
    depth = 0
    while i < n:
        ch = text[i]
        if depth == 0 and ch == "}":
            break
        if ch == "{":
            depth += 1
            stmt += ch
        elif ch == "}":
            depth -= 1
            stmt += ch
            # An inline function body ends its member; a nested type goes on to its declarator.
            if depth == 0 and re.search(r"\)[^{]*\{", stmt) and not re.match(r"\s*;", text[i + 1:]):
                kind = classify(stmt)
                public, total, public_functions, public_data = tally(
                    kind, access, stmt, public, total, public_functions, public_data)
                stmt = ""
        elif ch == ";" and depth == 0:
            kind = classify(stmt)
            public, total, public_functions, public_data = tally(
                kind, access, stmt, public, total, public_functions, public_data)
            stmt = ""
        elif ch == "\n" and depth == 0 and stmt.strip().startswith("#"):
            stmt = ""
        else:
            stmt += ch
            spec = re.fullmatch(r"\s*(public|protected|private)\s*(?:slots)?\s*:", stmt)
            if spec:
                access = spec.group(1)
                stmt = ""
            elif re.fullmatch(r"\s*(signals|Q_SIGNALS)\s*:", stmt):
                access = "public"
                stmt = ""
            elif re.fullmatch(r"\s*Q_OBJECT\b\s", stmt):
                stmt = ""
        i += 1
    return public, total, public_functions, public_data


def classify(stmt):
    s = stmt.strip()
    if not s or s.startswith(("using ", "friend ", "typedef ")):
        return None
    # A nested type without a declarator is no member.
    if re.match(r"(?:struct|class|enum)\b[^{]*\{.*\}\s*$", s, re.S):
        return None
    head = re.sub(r"\{.*\}", "{}", s, flags=re.S)
    head = re.sub(r"<[^<>]*(?:<[^<>]*>[^<>]*)*>", "<>", head)  # template arguments hide their parentheses
    head = head.split("=")[0]
    return "function" if "(" in head else "data"


def tally(kind, access, stmt, public, total, public_functions, public_data):
    if kind is None:
        return public, total, public_functions, public_data
    total += 1
    if access == "public":
        public += 1
        if kind == "function":
            public_functions += 1
        else:
            public_data += 1
    return public, total, public_functions, public_data


def main(argv):
    args = [a for a in argv[1:] if not a.startswith("--")]
    listing = "--list" in argv
    root = pathlib.Path(args[0] if args else pathlib.Path(__file__).resolve().parent.parent)
    groups = field_groups(root)
    table = {folder: {g: 0 for g in GROUP_ORDER} for folder in FOLDERS}
    for folder in FOLDERS:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".cpp", ".h"):
                continue
            text = strip_comments(path.read_text(errors="replace"))
            for line, field in writes_in(text, groups):
                table[folder][groups[field]] += 1
                if listing:
                    print(f"{path.relative_to(root)}:{line}: {field} ({groups[field]})")
    print(f"{'':18}" + "".join(f"{g:>11}" for g in GROUP_ORDER) + f"{'engine':>9}{'all':>7}")
    for folder in FOLDERS:
        row = table[folder]
        engine = sum(row[g] for g in GROUP_ORDER[:6])
        print(f"{folder:18}" + "".join(f"{row[g]:>11}" for g in GROUP_ORDER) + f"{engine:>9}{sum(row.values()):>7}")
    header = root / "console/window/main_window.h"
    public, total, functions, data = class_members(strip_comments(header.read_text()), "Tform1")
    print(f"Tform1 members: {public} public ({functions} functions, {data} data) of {total}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
