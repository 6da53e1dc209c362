"""Checks what a Windows executable is made of, without running it.

Usage: exe_format.py --machine i386|x86-64 --version X.Y.Z --company NAME --windows7 LIST FILE

It must be a console program (not a window program) for the given processor, PE32 for i386 and
PE32+ for x86-64, and it may import only DLLs that every Windows has: a program that needs
libstdc++ or winpthread DLLs fails on a machine that lacks them. It must load on Windows 7: its
header may ask for no newer Windows than 6.1, and every function it imports must be one that
Windows 7's DLL exports (LIST, support/windows7_imports.txt, names them). Its resources must hold what
Explorer shows in its Properties (an Italian version block of the given version, whose company is
NAME, the publisher the installer names), an icon with the sizes Windows shows it at, and an
application manifest that asks for no elevation and names the Windows versions it supports.
"""

import argparse
import struct
import sys

MACHINES = {"i386": (0x14C, 0x10B), "x86-64": (0x8664, 0x20B)}  # COFF machine, optional magic
CONSOLE_SUBSYSTEM = 3
SYSTEM_DLLS = {"kernel32.dll", "msvcrt.dll", "user32.dll", "advapi32.dll"}
RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
ICON_SIZES = [16, 24, 32, 48, 256]
ITALIAN = 0x0410  # the language id of Italian (Italy)
ITALIAN_UNICODE = "041004B0"
EXPECTED_STRINGS = {
    "FileDescription": "Riduce una frazione ai minimi termini",
    "ProductName": "riduci",
    "InternalName": "riduci",
    "OriginalFilename": "riduci.exe",
}
SUPPORTED_OS = {  # the compatibility ids of Windows 7, 8, 8.1, and 10 and 11
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",
}


WINDOWS_7 = (6, 1)


def read_pe(data):
    """Returns the machine, the optional header's magic, the subsystem, the Windows versions the
    header asks for as {what: (major, minor)}, the imported functions as {DLL: [name or
    ordinal]}, and the resources as {type: (language, bytes) of its first entry}, with the ids of
    every icon image under ("ids", RT_ICON)."""
    if data[:2] != b"MZ":
        raise ValueError("not an MZ executable")
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError("no PE signature")
    machine, sections, _, _, _, optional_size, _ = struct.unpack_from("<HHIIIHH", data, pe + 4)
    optional = pe + 24
    magic, = struct.unpack_from("<H", data, optional)
    subsystem, = struct.unpack_from("<H", data, optional + 68)
    os_version = struct.unpack_from("<HH", data, optional + 40)
    subsystem_version = struct.unpack_from("<HH", data, optional + 48)
    versions = {"operating system": os_version, "subsystem": subsystem_version}
    directories = optional + (96 if magic == 0x10B else 112)
    import_rva, _ = struct.unpack_from("<II", data, directories + 8)
    resource_rva, _ = struct.unpack_from("<II", data, directories + 16)

    table = optional + optional_size
    section_list = [struct.unpack_from("<IIII", data, table + 40 * i + 8) for i in range(sections)]

    def offset(rva):
        for size, address, raw_size, raw_offset in section_list:
            if address <= rva < address + max(size, raw_size):
                return rva - address + raw_offset
        raise ValueError(f"address {rva:#x} is in no section")

    def text(rva):
        start = offset(rva)
        return data[start:data.index(b"\0", start)].decode("ascii")

    # Each DLL's entry points to a list of thunks, one a function, ending in zero: an ordinal
    # when the top bit is set, else the address of a hint and the function's name.
    thunk_format, by_ordinal = ("<I", 1 << 31) if magic == 0x10B else ("<Q", 1 << 63)
    thunk_size = struct.calcsize(thunk_format)
    imports = {}
    entry = offset(import_rva) if import_rva else None
    while entry is not None:
        lookup_rva, _, _, name_rva, address_rva = struct.unpack_from("<IIIII", data, entry)
        if name_rva == 0:
            break
        functions = imports.setdefault(text(name_rva), [])
        thunk = offset(lookup_rva or address_rva)
        while (value := struct.unpack_from(thunk_format, data, thunk)[0]) != 0:
            functions.append(f"#{value & 0xFFFF}" if value & by_ordinal else text(value + 2))
            thunk += thunk_size
        entry += 20

    resources = {}
    if resource_rva:
        root = offset(resource_rva)

        def entries(directory):
            """The (id, offset from the root, is a directory) of a resource directory's entries."""
            named, numbered = struct.unpack_from("<HH", data, directory + 12)
            for i in range(named + numbered):
                name, target = struct.unpack_from("<II", data, directory + 16 + 8 * i)
                yield name, target & 0x7FFFFFFF, bool(target & 0x80000000)

        for type_id, names, _ in entries(root):
            resources["ids", type_id] = [name for name, _, _ in entries(root + names)]
            # The first name, then its first language, is the resource Windows uses.
            _, languages, _ = next(entries(root + names))
            language, leaf, _ = next(entries(root + languages))
            data_rva, size = struct.unpack_from("<II", data, root + leaf)
            resources[type_id] = language, data[offset(data_rva):offset(data_rva) + size]
    return machine, magic, subsystem, versions, imports, resources


def read_version(block):
    """Reads a VS_VERSIONINFO resource: the fixed file and product versions as "a.b.c.d", and
    the string tables as {language and code page: {name: value}}."""

    def align(n):
        return (n + 3) & ~3

    def parse(start):
        length, value_length, text = struct.unpack_from("<HHH", block, start)
        key_end = start + 6
        while block[key_end:key_end + 2] != b"\0\0":
            key_end += 2
        key = block[start + 6:key_end].decode("utf-16-le")
        value_start = align(key_end + 2)
        value_size = value_length * 2 if text else value_length
        value = block[value_start:value_start + value_size]
        children, child = [], align(value_start + value_size)
        while child < start + length:
            children.append(parse(child))
            child = align(child + struct.unpack_from("<H", block, child)[0])
        return key, value, text, children

    key, fixed, _, children = parse(0)
    if key != "VS_VERSION_INFO" or struct.unpack_from("<I", fixed)[0] != 0xFEEF04BD:
        raise ValueError("not a version resource")
    file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<IIII", fixed, 8)

    def dotted(ms, ls):
        return f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"

    tables = {}
    for child_key, _, _, string_tables in children:
        if child_key == "StringFileInfo":
            for language, _, _, strings in string_tables:
                tables[language.upper()] = {
                    name: value.decode("utf-16-le").rstrip("\0") for name, value, _, _ in strings}
    return dotted(file_ms, file_ls), dotted(product_ms, product_ls), tables


def icon_problems(resources):
    """What the program's icon lacks: the first icon group must list each size once, each image
    in the program's resources."""
    if RT_GROUP_ICON not in resources:
        return ["no icon"]
    group = resources[RT_GROUP_ICON][1]
    _, kind, count = struct.unpack_from("<HHH", group)
    # Each entry: width, height (0 for 256), colours, reserved, planes, bits, bytes, image id.
    images = [struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i) for i in range(count)]
    sizes = sorted(width or 256 for width, *_ in images)
    print(f"icon: {sizes} pixels, {sorted({bits for *_, bits, _, _ in images})} bits")
    problems = []
    if kind != 1 or sizes != ICON_SIZES:
        problems.append(f"the icon holds {sizes} pixels, not {ICON_SIZES}")
    missing = [image_id for *_, image_id in images
               if image_id not in resources.get(("ids", RT_ICON), [])]
    if missing:
        problems.append(f"the icon names images that are not there: {missing}")
    return problems


def resource_problems(resources, version, company):
    """What the version block, the icon and the manifest lack."""
    problems = icon_problems(resources)
    if RT_VERSION not in resources:
        problems.append("no version resource")
    else:
        language, block = resources[RT_VERSION]
        if language != ITALIAN:
            problems.append(f"the version resource is declared in language {language:#06x}, "
                            f"not Italian ({ITALIAN:#06x})")
        file_version, product_version, tables = read_version(block)
        if file_version != version + ".0" or product_version != version + ".0":
            problems.append(f"fixed versions {file_version} and {product_version}, not {version}")
        strings = tables.get(ITALIAN_UNICODE)
        if strings is None:
            problems.append(f"no Italian string table, only {', '.join(tables)}")
        else:
            expected = dict(EXPECTED_STRINGS, FileVersion=version, ProductVersion=version,
                            CompanyName=company)
            for name, value in expected.items():
                if strings.get(name) != value:
                    problems.append(f"{name} is {strings.get(name)!r}, not {value!r}")
            if "riduci" not in strings.get("LegalCopyright", ""):
                problems.append("no LegalCopyright naming riduci's authors")
        print(f"version {file_version}, strings {strings}")
    if RT_MANIFEST not in resources:
        problems.append("no application manifest")
    else:
        manifest = resources[RT_MANIFEST][1].decode("utf-8")
        if 'level="asInvoker"' not in manifest:
            problems.append("the manifest does not run the program as its invoker")
        missing = [os_id for os_id in SUPPORTED_OS if os_id not in manifest]
        if missing:
            problems.append("the manifest does not name " + ", ".join(missing))
    return problems


def read_windows7(path):
    """The list of what Windows 7 exports: {DLL in lower case: {function}}."""
    exported, dll = {}, None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if line.startswith("["):
                dll = exported.setdefault(line.strip("[]").lower(), set())
            elif line:
                dll.add(line)
    return exported


def windows7_problems(versions, imports, exported):
    """What would keep Windows 7 from loading the program."""
    problems = [f"its header asks for Windows {major}.{minor} as its {what} version, "
                f"newer than Windows 7's {WINDOWS_7[0]}.{WINDOWS_7[1]}"
                for what, (major, minor) in versions.items() if (major, minor) > WINDOWS_7]
    for dll, functions in imports.items():
        newer = [f for f in functions if f not in exported.get(dll.lower(), set())]
        if newer:
            problems.append(f"imports from {dll} what Windows 7 does not export (or what "
                            f"windows7_imports.txt does not list yet): {', '.join(newer)}")
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--machine", choices=MACHINES, required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--company", required=True)
    parser.add_argument("--windows7", required=True)
    parser.add_argument("file")
    args = parser.parse_args()
    with open(args.file, "rb") as f:
        machine, magic, subsystem, versions, imports, resources = read_pe(f.read())
    dlls = list(imports)

    problems = []
    if (machine, magic) != MACHINES[args.machine]:
        problems.append(f"machine {machine:#x} with optional header {magic:#x}, "
                        f"not {args.machine}")
    if subsystem != CONSOLE_SUBSYSTEM:
        problems.append(f"subsystem {subsystem}, not the console's {CONSOLE_SUBSYSTEM}")
    foreign = [dll for dll in dlls if dll.lower() not in SYSTEM_DLLS]
    if foreign:
        problems.append("imports DLLs that not every Windows has: " + ", ".join(foreign))
    if not dlls:
        problems.append("no imports found")
    problems += windows7_problems(versions, imports, read_windows7(args.windows7))
    problems += resource_problems(resources, args.version, args.company)

    print(f"{args.file}: {args.machine}, subsystem {subsystem}, for Windows "
          + ", ".join(f"{what} {major}.{minor}" for what, (major, minor) in versions.items())
          + ", imports " + ", ".join(f"{len(functions)} functions from {dll}"
                                     for dll, functions in imports.items()))
    for problem in problems:
        print("problem:", problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
