#!/usr/bin/env bash
# Accuracy of the files mode on the shared FL Studio and Cubase projects
# (../shared/corpus/other-daws/flp and cpr). What each project loads is read
# here by Python on its own (FL Studio's event stream and wrapper records,
# Cubase's "Plugin UID" records), independently of the program.
#
# A plug-in tree is built holding one file per plug-in loaded, found the way
# the project allows:
#   - a VST2 plug-in with a stored path: a DLL of that file name;
#   - one with a VST2 ID only: a DLL named after it, listed with that ID in a
#     Reaper cache (reaper-vstplugins64.ini) made for the run;
#   - a VST3 plug-in: a bundle whose moduleinfo.json gives its class ID, or,
#     for a Cubase VST2 record, the class ID Cubase stores for it;
#   - a name alone (FL Studio 8): a DLL of that name.
# Beside each sit same-name files of the other formats (a .vst3 bundle
# without IDs for a VST2, a .dll for a VST3) that no project loads.
# `vireloup-cli report --match files` then runs over the projects and the
# tree; the table counts loaded files found used, same-name decoys found
# unused, missing entries and the projects refused (with their reasons).
#
#   bash scripts/score-binary-daws.sh [SHARED_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
shared=$(realpath -m "${1:-../shared}")
corpus=$shared/corpus/other-daws
cli=${VIRELOUP_CLI:-$PWD/build/dev/src/cli/vireloup-cli}
dll=$PWD/tests/data/dll/vst2-plugin.dll
work=$(mktemp -d)
trap '[ -n "${VIRELOUP_KEEP:-}" ] || rm -rf "$work"' EXIT

python3 - "$corpus" "$work" "$cli" "$dll" <<'PY'
import glob, json, os, re, struct, subprocess, sys

corpus, work, cli, dll_fixture = sys.argv[1:5]
tree = os.path.join(work, "plugins")
config = os.path.join(work, "config")
os.makedirs(config)

def windows_guid(b):
    return (b[3::-1] + b[5:3:-1] + b[7:5:-1] + b[8:]).hex().upper()

# What each project loads: (format, project, standard, name, file name, VST2 ID, class ID).
loads, refused = [], {}

def flp_loads(path):
    data = open(path, "rb").read()
    if data[:4] != b"FLhd":
        return None
    at = 8 + struct.unpack_from("<I", data, 4)[0]
    end = at + 8 + struct.unpack_from("<I", data, at + 4)[0]
    at += 8
    wide, wrapper, pending, found = False, False, False, []
    while at < end:
        event = data[at]; at += 1
        size = 1 if event < 64 else 2 if event < 128 else 4 if event < 192 else None
        if size is None:
            size, shift = 0, 0
            while True:
                byte = data[at]; at += 1
                size |= (byte & 0x7F) << shift; shift += 7
                if not byte & 0x80:
                    break
        value = data[at:at + size]; at += size
        text = lambda: (value.decode("utf-16-le") if wide else value.decode("latin-1")).split("\0")[0]
        if event == 199:
            major, minor = (value.decode().split(".") + ["0"])[:2]
            wide = (int(major), int(minor)) >= (11, 5)
        elif event in (64, 98):
            wrapper = pending = False
        elif event == 201:
            if text() == "Patcher":
                return "Patcher"
            wrapper, pending = text() == "Fruity Wrapper", False
        elif event in (192, 203) and pending:
            found.append(("unstated", re.sub(r" #\d+$", "", text()), "", None, None)); pending = False
        elif event == 213 and wrapper:
            wrapper = False
            records, i = {}, 4
            version = struct.unpack_from("<I", value, 0)[0]
            while 5 <= version < 4096 and i + 12 <= len(value):
                rid, rsize = struct.unpack_from("<IQ", value, i); i += 12
                records[rid] = value[i:i + rsize]; i += rsize
            if not (5 <= version < 4096) or i != len(value):
                pending = True
                continue
            path_ = records.get(55, b"").decode("utf-8", "replace")
            name = records.get(54, b"").decode("utf-8", "replace")
            file_name = re.split(r"[\\/]", path_)[-1] if path_ else ""
            uid = struct.unpack("<I", records[51])[0] if len(records.get(51, b"")) == 4 else None
            guid = windows_guid(records[52]) if len(records.get(52, b"")) == 16 and any(records[52]) else None
            if file_name.lower().endswith(".vst3") or (not path_ and guid and uid is None):
                found.append(("vst3", name, file_name, None, guid))
            else:
                found.append(("vst2", name, file_name, uid, None))
    return found

def cpr_loads(path):
    data = open(path, "rb").read()
    if data[:4] not in (b"RIFF", b"RIF2") or b"PAppVersion" not in data[:512]:
        return "no version record (Cubase SX or older)"
    found = []
    for m in re.finditer(rb"\x00\x00\x00\x0bPlugin UID\x00\x00\x02.{6}\x00\x00\x00\x05GUID\x00\x00\x08(....)", data, re.S):
        before = data[max(0, m.start() - 128):m.start()]
        kind = re.search(rb"Plugin isA\x00\x00\x08....([^\x00]*)\x00\x00\x00\x00\x07Plugin\x00.{8}$", before, re.S)
        if kind and kind.group(1) == b"VstCtrlEQ":
            continue
        if not kind and (b"Default DownmixPan UID" in before or before.endswith(b"InputFilter\x00" + before[-8:])):
            continue
        size = struct.unpack(">I", m.group(1))[0]
        cid = data[m.end():m.end() + size].split(b"\0")[0].decode()
        rest = data[m.end() + size:]
        n = re.match(rb"\x00\x00\x00\x0cPlugin Name\x00\x00\x08(....)", rest, re.S)
        name = rest[n.end():n.end() + struct.unpack(">I", n.group(1))[0]].split(b"\0")[0].decode() if n else ""
        raw = bytes.fromhex(cid)
        if raw[:3] == b"VST" and not re.search(rb"[A-Z\x01-\x1f]", raw[7:]):
            found.append(("vst2", name, "", struct.unpack(">I", raw[3:7])[0], cid.upper()))
        else:
            found.append(("vst3", name, "", None, cid.upper()))
    return found

projects = []
for fmt, pattern, reader in (("FL Studio", "flp/*.flp", flp_loads), ("Cubase", "cpr/*.cpr", cpr_loads)):
    for path in sorted(glob.glob(os.path.join(corpus, pattern))):
        result = reader(path)
        projects.append((fmt, path))
        if isinstance(result, str) or result is None:
            refused[path] = result or "not a project"
            continue
        loads.extend((fmt, path) + load for load in result)

def put_dll(path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(open(dll_fixture, "rb").read())
        out.truncate(60000)

def put_vst3(path, cid=None, name=""):
    os.makedirs(os.path.join(path, "Contents", "Resources"), exist_ok=True)
    if cid:
        info = {"Name": name, "Classes": [{"CID": cid, "Category": "Audio Module Class", "Name": name}]}
        json.dump(info, open(os.path.join(path, "Contents", "Resources", "moduleinfo.json"), "w"))

safe = lambda text: re.sub(r'[<>:"/\\|?*]', "_", text) or "unnamed"
loaded, decoys, cache = {}, {}, []
for fmt, project, standard, name, file_name, uid, cid in loads:
    if standard == "vst2" and file_name:
        target = os.path.join(tree, "VST", file_name)
        put_dll(target)
        decoy = os.path.join(tree, "VST3", os.path.splitext(file_name)[0] + ".vst3")
        put_vst3(decoy)
    elif standard == "vst2" and fmt == "Cubase":
        # Cubase loads the VST3 that declares the VST2's class ID its own.
        target = os.path.join(tree, "VST3", safe(name) + ".vst3")
        put_vst3(target, cid, name)
        decoy = os.path.join(tree, "VST", safe(name) + ".dll")
        put_dll(decoy)
    elif standard == "vst2":
        target = os.path.join(tree, "VST", safe(name) + " (by ID).dll")
        put_dll(target)
        cache.append("%s=0000000000000000,%d,%s" % (re.sub(r"[^A-Za-z0-9.]", "_", os.path.basename(target)), uid, name))
        decoy = os.path.join(tree, "VST3", safe(name) + ".vst3")
        put_vst3(decoy)
    elif standard == "vst3":
        target = os.path.join(tree, "VST3", file_name or safe(name) + ".vst3")
        put_vst3(target, cid, name)
        decoy = os.path.join(tree, "VST", os.path.splitext(os.path.basename(target))[0] + ".dll")
        put_dll(decoy)
    else:
        target, decoy = os.path.join(tree, "VST", safe(name) + ".dll"), None
        put_dll(target)
    loaded.setdefault(target, fmt)
    if decoy:
        decoys.setdefault(decoy, fmt)
for decoy in [d for d in decoys if d in loaded]:
    del decoys[decoy]  # the file another project loads
with open(os.path.join(config, "reaper-vstplugins64.ini"), "w") as out:
    out.write("[vstcache]\n" + "\n".join(cache) + "\n")

usage_path = os.path.join(work, "usage.json")
run = subprocess.run([cli, "report", "--match", "files", "--reaper-config", config, "--usage", usage_path,
                      "--output", os.path.join(work, "report.txt"), "--projects"] + [p for _, p in projects] +
                     ["--folders", tree], capture_output=True, text=True)
usage = json.load(open(usage_path))
used = {os.path.normpath(os.path.join(os.getcwd(), p["path"])) for p in usage["plugins"] if p["used"]}
used |= {os.path.normpath(p["path"]) for p in usage["plugins"] if p["used"]}
norm = lambda path: os.path.normpath(path)
refused_by_tool = {line.split("Error reading ", 1)[1].rstrip(":") for line in run.stderr.splitlines()
                   if "Error reading " in line}

print("| format | projects | refused (tool / here) | references | loaded found used | decoys found unused | missing |")
print("|---|---|---|---|---|---|---|")
for fmt in ("FL Studio", "Cubase"):
    mine = [p for f, p in projects if f == fmt]
    refs = [l for l in loads if l[0] == fmt]
    files = [t for t, f in loaded.items() if f == fmt]
    fakes = [d for d, f in decoys.items() if f == fmt]
    missing = sum(1 for m in usage["missing"] for n in m["needed_by"] if n["project"] in mine)
    print("| %s | %d | %d / %d | %d | %d of %d | %d of %d | %d |" % (
        fmt, len(mine), len([p for p in mine if p in refused_by_tool]), len([p for p in mine if p in refused]),
        len(refs), sum(norm(t) in used for t in files), len(files),
        sum(norm(d) not in used for d in fakes), len(fakes), missing))
for path, reason in refused.items():
    print("refused here: %s (%s)" % (os.path.basename(path), reason))
for line in run.stderr.splitlines():
    if line.strip():
        print("tool: " + line.strip())
for fmt in ("FL Studio", "Cubase"):
    for t, f in loaded.items():
        if f == fmt and norm(t) not in used:
            print("NOT FOUND USED (%s): %s" % (fmt, os.path.relpath(t, tree)))
    for d, f in decoys.items():
        if f == fmt and norm(d) in used:
            print("DECOY USED (%s): %s" % (fmt, os.path.relpath(d, tree)))
PY
