"""The release's SBOM, a CycloneDX 1.5 JSON document: every file users receive, by its SHA-256,
and what each holds and under which licence, from the builds' own facts.

- riduci's own code, under LICENSE's licence, in every file.
- The Windows program links in libstdc++, libgcc, winpthread and mingw-w64's runtime. The
  page's module links in wasi-libc, libc++, libc++abi and compiler-rt's builtins. Each is the
  library that the build's compiler links (its command in the build's compile_commands.json),
  found with -print-file-name. It is named by the Debian package that holds it, at its installed
  version.
- The page also bundles fflate, at the version, licence and hash of web/package-lock.json.
- The Linux programs, in the .deb and the tarball, link the C and C++ libraries that the .deb of
  their architecture depends on (its Depends field). Those are dependencies, at the version of
  the package of that architecture that the build ran with.
No package states the libraries' licences in a form a program can read, so they are in LICENCES
below.
"""

import base64
import json
import pathlib
import re
import shlex
import subprocess
import time
import uuid

# The SPDX licence expressions of the libraries the builds link, by their file's name.
LICENCES = {
    "libstdc++.a": "GPL-3.0-or-later WITH GCC-exception-3.1",
    "libgcc.a": "GPL-3.0-or-later WITH GCC-exception-3.1",
    "libwinpthread.a": "MIT AND BSD-3-Clause",
    "libmingwex.a": "ZPL-2.1",
    "libc.a": "Apache-2.0 WITH LLVM-exception OR Apache-2.0 OR MIT",
    "libc++.a": "Apache-2.0 WITH LLVM-exception",
    "libc++abi.a": "Apache-2.0 WITH LLVM-exception",
    "builtins": "Apache-2.0 WITH LLVM-exception",
    "libc6": "LGPL-2.1-or-later",
    "libstdc++6": "GPL-3.0-or-later WITH GCC-exception-3.1",
    "libgcc-s1": "GPL-3.0-or-later WITH GCC-exception-3.1",
}
# What each program links in, by the name of the library it is and of its file.
LINKED = {
    "windows-x86": [("libstdc++", "libstdc++.a"), ("libgcc", "libgcc.a"),
                    ("winpthread", "libwinpthread.a"), ("mingw-w64 runtime", "libmingwex.a")],
    "web": [("wasi-libc", "libc.a"), ("libc++", "libc++.a"), ("libc++abi", "libc++abi.a"),
            ("compiler-rt builtins", "builtins")],
}


def output(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout.strip()


def debian_package(path):
    """The Debian package that holds PATH, with its architecture and installed version."""
    owner = output("dpkg-query", "--search", str(pathlib.Path(path).resolve())).split(":")[0]
    return installed(owner)


def installed(name):
    version, architecture = output("dpkg-query", "--show", "--showformat",
                                   "${Version} ${Architecture}", name).split()
    return name.split(":")[0], version, architecture


def compiler(build):
    """The build's compiler as it compiles riduci: its program and its target options."""
    commands = json.loads((build / "compile_commands.json").read_text(encoding="utf-8"))
    words = shlex.split(next(entry["command"] for entry in commands
                             if entry["file"].endswith("main.cpp")))
    return [words[0], *(word for word in words if word.startswith("--target="))]


def library_component(build, name, file):
    command = compiler(build)
    path = output(*command, "-print-libgcc-file-name" if file == "builtins"
                  else f"-print-file-name={file}")
    package, version, architecture = debian_package(path)
    return {"type": "library", "bom-ref": f"{package}:{architecture}/{name}", "name": name,
            "version": version, "licenses": [{"expression": LICENCES[file]}],
            "purl": f"pkg:deb/debian/{package}@{version}?arch={architecture}",
            "description": f"linked in from {package}'s {pathlib.Path(path).name}"}


def fflate(source):
    lock = json.loads((source / "web/package-lock.json").read_text(encoding="utf-8"))
    found = lock["packages"]["node_modules/fflate"]
    algorithm, digest = found["integrity"].split("-", 1)
    return {"type": "library", "bom-ref": f"npm/fflate@{found['version']}", "name": "fflate",
            "version": found["version"], "licenses": [{"expression": found["license"]}],
            "purl": f"pkg:npm/fflate@{found['version']}",
            "hashes": [{"alg": {"sha512": "SHA-512"}[algorithm],
                        "content": base64.b64decode(digest).hex()}],
            "description": "bundled into the page, which inflates its module with it where the "
                           "browser cannot"}


def preset_of(name):
    """The preset that built the release's file NAME, or None for the source tarball."""
    if name.endswith((".zip", ".msi")):
        return "windows-x86"
    if name == "riduci.html" or name.startswith("app/"):
        return "web"
    found = re.search(r"(amd64|arm64|armhf)\.(deb|tar\.gz)$", name)
    if found:
        return {"amd64": "native"}.get(found.group(1), f"linux-{found.group(1)}")
    return None


def document(source, release, builds, version, epoch, sums):
    """The SBOM of the release's files SUMS (name: SHA-256) of VERSION, dated EPOCH, made in
    the build folders BUILDS (preset: folder)."""
    licence = {"MIT License": "MIT"}[(source / "LICENSE").read_text().splitlines()[0]]
    riduci = {"type": "application", "bom-ref": "riduci", "name": "riduci", "version": version,
              "licenses": [{"license": {"id": licence}}],
              "supplier": {"name": "Gli autori di riduci"}}
    held = {preset: [library_component(builds[preset], *linked) for linked in libraries]
            for preset, libraries in LINKED.items()}
    held["web"].append(fflate(source))
    files, dependencies, libraries = [], [], {}
    for name, digest in sorted(sums.items()):
        preset = preset_of(name)
        component = {"type": "file", "bom-ref": f"file/{name}", "name": name,
                     "hashes": [{"alg": "SHA-256", "content": digest}],
                     "components": [dict(riduci, **{"bom-ref": f"file/{name}/riduci"})]}
        if preset == "web" and name.startswith("app/") and name != "app/index.html":
            pass  # the app's icons, manifest and worker are riduci's own
        elif preset in held:
            component["components"] += [dict(library, **{"bom-ref": f"file/{name}/{library['bom-ref']}"})
                                         for library in held[preset]]
        elif preset in ("native", "linux-arm64", "linux-armhf"):
            # The tarball holds the program of the .deb of its architecture.
            deb = release / f"riduci_{version}_{re.search(r'(amd64|arm64|armhf)', name).group(1)}.deb"
            needs = []
            depends = output("dpkg-deb", "--field", str(deb), "Depends")
            architecture = output("dpkg-deb", "--field", str(deb), "Architecture")
            for needed in re.findall(r"([a-z0-9.+-]+)(?: \(([^)]*)\))?", depends):
                package, package_version, _ = installed(f"{needed[0]}:{architecture}")
                reference = f"pkg:deb/debian/{package}@{package_version}?arch={architecture}"
                libraries[reference] = {
                    "type": "library", "bom-ref": reference, "name": package,
                    "version": package_version, "purl": reference,
                    "licenses": [{"expression": LICENCES[package]}],
                    "description": f"linked at run time; the package asks for {needed[1]}, "
                                   "and was built with this version"}
                needs.append(reference)
            dependencies.append({"ref": component["bom-ref"], "dependsOn": needs})
        files.append(component)
    # The same files and facts name the same document.
    serial = uuid.uuid5(uuid.NAMESPACE_URL, "riduci:" + json.dumps(sorted(sums.items())))
    return {
        "bomFormat": "CycloneDX", "specVersion": "1.5", "serialNumber": f"urn:uuid:{serial}",
        "version": 1,
        "metadata": {"timestamp": time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(epoch)),
                     "component": riduci},
        "components": files + [libraries[reference] for reference in sorted(libraries)],
        "dependencies": dependencies,
    }


def write(source, release, builds, version, epoch, sums):
    """Writes RELEASE/riduci-VERSION.cdx.json; returns its path."""
    path = release / f"riduci-{version}.cdx.json"
    text = json.dumps(document(source, release, builds, version, epoch, sums), indent=2,
                      ensure_ascii=False)
    path.write_text(text + "\n", encoding="utf-8")
    return path
