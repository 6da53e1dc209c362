/* A program that Windows 7 cannot load: it calls a function that came with Windows 8, and the
   header it is linked with asks for Windows 8 (6.2). exe_format.py must refuse it for both. */
#include <windows.h>

int main(void) {
  FILETIME now;
  GetSystemTimePreciseAsFileTime(&now);
  return (int)(now.dwLowDateTime & 1U);
}
