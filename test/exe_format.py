"""Checks what a Windows executable is made of, without running it.

Usage: exe_format.py --machine i386|x86-64 FILE

It must be a console program (not a window program) for the given processor, PE32 for i386 and
PE32+ for x86-64, and it may import only DLLs that every Windows has: a program that needs
libstdc++ or winpthread DLLs fails on a machine that lacks them.
"""

import argparse
import struct
import sys

MACHINES = {"i386": (0x14C, 0x10B), "x86-64": (0x8664, 0x20B)}  # COFF machine, optional magic
CONSOLE_SUBSYSTEM = 3
SYSTEM_DLLS = {"kernel32.dll", "msvcrt.dll", "user32.dll", "advapi32.dll"}


def read_pe(data):
    """Returns the machine, the optional header's magic, the subsystem and the imported DLLs."""
    if data[:2] != b"MZ":
        raise ValueError("not an MZ executable")
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError("no PE signature")
    machine, sections, _, _, _, optional_size, _ = struct.unpack_from("<HHIIIHH", data, pe + 4)
    optional = pe + 24
    magic, = struct.unpack_from("<H", data, optional)
    subsystem, = struct.unpack_from("<H", data, optional + 68)
    directories = optional + (96 if magic == 0x10B else 112)
    import_rva, _ = struct.unpack_from("<II", data, directories + 8)

    table = optional + optional_size
    section_list = [struct.unpack_from("<IIII", data, table + 40 * i + 8) for i in range(sections)]

    def offset(rva):
        for size, address, raw_size, raw_offset in section_list:
            if address <= rva < address + max(size, raw_size):
                return rva - address + raw_offset
        raise ValueError(f"address {rva:#x} is in no section")

    dlls = []
    entry = offset(import_rva) if import_rva else None
    while entry is not None:
        name_rva = struct.unpack_from("<I", data, entry + 12)[0]
        if name_rva == 0:
            break
        start = offset(name_rva)
        dlls.append(data[start:data.index(b"\0", start)].decode("ascii"))
        entry += 20
    return machine, magic, subsystem, dlls


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--machine", choices=MACHINES, required=True)
    parser.add_argument("file")
    args = parser.parse_args()
    with open(args.file, "rb") as f:
        machine, magic, subsystem, dlls = read_pe(f.read())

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

    print(f"{args.file}: {args.machine}, subsystem {subsystem}, imports {', '.join(dlls)}")
    for problem in problems:
        print("problem:", problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
