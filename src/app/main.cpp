#include <cstdio>

int main() {
  std::fputs("pemo-desk-buddy: start-up is being assembled\n", stderr);
  return 0;
}
