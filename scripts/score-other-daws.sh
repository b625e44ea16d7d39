#!/usr/bin/env bash
# Accuracy of the files mode on the shared projects of other DAWs
# (../shared/corpus/other-daws: Ableton Live, DAWproject, Studio One). What
# each project loads is read here with Python's own XML reader (Studio One's,
# which it refuses, by its classInfo lines), independently of the program.
# A plug-in tree is built holding one file per plug-in loaded (VST2 by the
# file the project names, VST3 as a bundle whose moduleinfo.json gives the
# class ID, Audio Units as .component bundles) and, beside each, files of the
# same name in the other formats (.vst3, .clap, .component, .dll) that no
# project loads. `vireloup-cli report --match files` then runs over the
# projects and the tree, without a Reaper cache; the table counts loaded
# files found used, same-name files found unused, and missing entries.
#
#   bash scripts/score-other-daws.sh [SHARED_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
shared=$(realpath -m "${1:-../shared}")
corpus=$shared/corpus/other-daws
cli=${VIRELOUP_CLI:-$PWD/build/dev/src/cli/vireloup-cli}
work=$(mktemp -d)
trap '[ -n "${VIRELOUP_KEEP:-}" ] || rm -rf "$work"' EXIT
mkdir -p "$work/config"

python3 - "$corpus" "$work" "$cli" <<'PY'
import gzip, glob, json, os, re, subprocess, sys, zipfile
import xml.etree.ElementTree as ET
corpus, work, cli = sys.argv[1:4]
tree = os.path.join(work, "plugins")

def u32(v):
    v = int(v)
    return v + 2**32 if v < 0 else v

# What each project loads: (format, project, standard, name, file or ID).
loads = []
for path in sorted(glob.glob(os.path.join(corpus, "als", "*.als"))):
    data = open(path, "rb").read()
    try:
        data = gzip.decompress(data)
    except Exception:
        pass
    try:
        root = ET.fromstring(data)
    except Exception:
        continue
    for desc in root.iter("PluginDesc"):
        for info in desc:
            value = lambda n: info.find(n).get("Value") if info.find(n) is not None else ""
            if info.tag == "VstPluginInfo":
                file = value("Path") or value("FileName")
                loads.append(("Ableton Live", path, "vst2", value("PlugName"), re.split(r"[/\\\\]", file.rstrip("/"))[-1]))
            elif info.tag == "Vst3PluginInfo":
                uid = info.find("Uid")
                if uid is None:
                    uid = info.find("Preset/Vst3Preset/Uid")
                cid = "".join("%08X" % u32(uid.find("Fields.%d" % i).get("Value")) for i in range(4))
                loads.append(("Ableton Live", path, "vst3", value("Name"), cid))
            elif info.tag == "AuPluginInfo":
                loads.append(("Ableton Live", path, "au", value("Name"), value("Manufacturer")))
for path in sorted(glob.glob(os.path.join(corpus, "dawproject", "*.dawproject"))):
    archive = zipfile.ZipFile(path)
    if "project.xml" not in archive.namelist():
        continue
    for e in ET.fromstring(archive.read("project.xml")).iter():
        kind = {"Vst2Plugin": "vst2", "Vst3Plugin": "vst3", "ClapPlugin": "clap", "AuPlugin": "au"}.get(e.tag)
        if kind:
            loads.append(("DAWproject", path, kind, e.get("deviceName", ""), (e.get("deviceID") or "").replace("-", "").strip("{}").upper()))
for path in sorted(glob.glob(os.path.join(corpus, "song", "*.song"))):
    archive = zipfile.ZipFile(path)
    for name in archive.namelist():
        if name.startswith("Devices/") and name.endswith(".xml"):
            text = archive.read(name).decode("utf-8-sig")
            for m in re.finditer(r'<Attributes x:id="classInfo" classID="\{([0-9A-F-]+)\}" name="([^"]*)"[^>]*subCategory="([^"/]*)', text):
                if not m.group(3).startswith("(Native)"):
                    loads.append(("Studio One", path, m.group(3).lower(), m.group(2), m.group(1).replace("-", "")))

def bundle(path, binary=None):
    os.makedirs(os.path.join(path, "Contents", "MacOS"), exist_ok=True)
    if binary:
        open(os.path.join(path, "Contents", "MacOS", binary), "wb").write(b"\xcf\xfa\xed\xfe" + b"\0" * 100)

def dll(path):
    # A DLL whose export table names VSTPluginMain, as the files mode requires.
    with open(path, "wb") as out:
        out.write(open("tests/data/dll/vst2-plugin.dll", "rb").read())
        out.truncate(60000)

loaded_names = {(os.path.splitext(key)[0].lower() if standard == "vst2" else name.lower(), standard)
                for _, _, standard, name, key in loads}
loaded = {}   # installed path -> (format, standard)
decoys = {}   # installed path -> (format, standard)
unlocatable = []
for fmt, project, standard, name, key in loads:
    folder = os.path.join(tree, fmt)
    os.makedirs(folder, exist_ok=True)
    if standard == "vst2" and key:
        path = os.path.join(folder, key)
        if key.lower().endswith(".vst"):
            bundle(path, name)
        else:
            dll(path)
        loaded[path] = (fmt, standard)
    elif standard == "vst3" and re.fullmatch(r"[0-9A-F]{32}", key or ""):
        path = os.path.join(folder, name + ".vst3")
        os.makedirs(os.path.join(path, "Contents", "Resources"), exist_ok=True)
        cid = key
        json.dump({"Name": name, "Classes": [{"CID": cid, "Category": "Audio Module Class", "Name": name}]},
                  open(os.path.join(path, "Contents", "Resources", "moduleinfo.json"), "w"))
        loaded[path] = (fmt, standard)
    elif standard == "au":
        path = os.path.join(folder, name + ".component")
        bundle(path, name)
        loaded[path] = (fmt, standard)
    else:
        unlocatable.append((fmt, os.path.basename(project), standard, name))
        continue
    stem = os.path.splitext(os.path.basename(path))[0]
    for ext, kind in ((".vst3", "vst3"), (".clap", "clap"), (".component", "au"), (".dll", "vst2")):
        other = os.path.join(folder, "same-name", stem + ext)
        # Not a decoy where a project loads that name in that format too.
        if kind == standard or (stem.lower(), kind) in loaded_names:
            continue
        os.makedirs(os.path.dirname(other), exist_ok=True)
        if ext == ".vst3":
            os.makedirs(os.path.join(other, "Contents", "Resources"), exist_ok=True)
        elif ext == ".component":
            bundle(other, stem)
        elif ext == ".dll":
            dll(other)
        else:
            open(other, "wb").write(b"\x7fELF" + b"\0" * 100)
        decoys[other] = (fmt, kind)

projects = [os.path.join(corpus, d) for d in ("als", "dawproject", "song")]
usage = os.path.join(work, "usage.json")
run = subprocess.run([cli, "report", "--match", "files", "--output", os.path.join(work, "report.txt"),
                      "--projects", *projects, "--folders", tree, "--reaper-config", os.path.join(work, "config"),
                      "--usage", usage], capture_output=True, text=True)
unreadable = [l for l in run.stderr.splitlines() if l.startswith("vireloup-cli: Error reading")]
result = json.load(open(usage))
used = {os.path.normpath(p["path"]): p["used"] for p in result["plugins"]}
rows = {}
for paths, kind in ((loaded, "loaded"), (decoys, "decoy")):
    for path, (fmt, standard) in paths.items():
        row = rows.setdefault(fmt, {"loaded": 0, "loaded_used": 0, "decoy": 0, "decoy_unused": 0, "unlisted": 0})
        state = used.get(os.path.normpath(path))
        if state is None:
            row["unlisted"] += 1
            continue
        row[kind] += 1
        if kind == "loaded" and state:
            row["loaded_used"] += 1
        if kind == "decoy" and not state:
            row["decoy_unused"] += 1
print("| format | instances read | plug-in files loaded | found used | same-name files of other formats | found unused | files not listed by the scan |")
print("|---|---|---|---|---|---|---|")
for fmt in ("Ableton Live", "DAWproject", "Studio One"):
    row = rows.get(fmt, {"loaded": 0, "loaded_used": 0, "decoy": 0, "decoy_unused": 0, "unlisted": 0})
    instances = sum(1 for l in loads if l[0] == fmt)
    print("| %s | %d | %d | %d | %d | %d | %d |" % (fmt, instances, row["loaded"], row["loaded_used"], row["decoy"], row["decoy_unused"], row["unlisted"]))
print()
print("missing entries (needed, not installed): %d" % len(result["missing"]))
for m in result["missing"]:
    print("  - %s %s, needed by %s" % (m.get("format"), m.get("target") or m.get("description"), ", ".join(os.path.basename(n["project"]) for n in m.get("needed_by", []))))
print("references the tree cannot hold (no file name or ID in the project): %d" % len(unlocatable))
for u in unlocatable:
    print("  - %s %s %s (%s)" % u)
print("projects named unreadable: %d" % len(unreadable))
for line in unreadable:
    print("  - " + os.path.basename(line.split("Error reading ", 1)[1].rstrip(":")))
PY
