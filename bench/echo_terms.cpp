// The least a program with the same job can do: read two integers and print them. Timing a
// whole run of riduci beside this one shows what its own work costs above starting a process.

#include <iostream>

int main() {
  int num = 0;
  int den = 0;
  std::cin >> num >> den;
  std::cout << num << '/' << den << '\n';
  return 0;
}
