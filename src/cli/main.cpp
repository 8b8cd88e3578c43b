#include <cstdio>

int main() {
    std::puts("orvek");
    return 0;
}
