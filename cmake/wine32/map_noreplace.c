/* Preloaded into the 32-bit Wine that runs under qemu-i386, and nowhere else.
 *
 * Wine reserves its address space with mmap's MAP_FIXED_NOREPLACE: map exactly here, or fail
 * with EEXIST. QEMU 7.2's user-mode emulator treats the flag as a mere hint, so the mapping
 * lands elsewhere, Wine takes that for a failure, and retries in ever smaller pieces: about two
 * minutes before each process starts. This gives the flag the kernel's meaning: map at the hint,
 * and if the address returned differs, unmap it and fail with EEXIST.
 *
 * It is built without the C library's headers, so that no 32-bit development files are needed;
 * the three functions it calls are the C library's own, found when Wine loads it. */

typedef unsigned int size_t;

long syscall(long number, ...);
int *__errno_location(void);

enum {
  sys_munmap = 91,           /* i386 system call numbers */
  sys_mmap2 = 192,           /* its offset counts 4096-byte pages */
  map_fixed_noreplace = 0x100000,
  error_exists = 17,         /* EEXIST */
  error_invalid = 22,        /* EINVAL */
};

#define MAP_FAILED ((void *)-1)

void *mmap64(void *address, size_t length, int protection, int flags, int fd,
             long long offset) {
  if (offset & 4095) {
    *__errno_location() = error_invalid;
    return MAP_FAILED;
  }
  long mapped = syscall(sys_mmap2, address, length, protection, flags & ~map_fixed_noreplace, fd,
                        (unsigned long)(offset >> 12));
  if (mapped == -1 || !(flags & map_fixed_noreplace) || (void *)mapped == address) {
    return (void *)mapped;
  }
  syscall(sys_munmap, mapped, length);
  *__errno_location() = error_exists;
  return MAP_FAILED;
}

void *mmap(void *address, size_t length, int protection, int flags, int fd, long offset) {
  return mmap64(address, length, protection, flags, fd, (long long)(unsigned long)offset);
}
