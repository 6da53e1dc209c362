/* The least any program that reads a fraction can cost: read two integers, print them, exit.
 * Statically linked, so that its run is little more than starting a process. */

#include <stdio.h>

int main(void) {
  int num = 0;
  int den = 0;
  if (scanf("%d %d", &num, &den) != 2) {
    return 1;
  }
  printf("%d/%d\n", num, den);
  return 0;
}
