#include <cstdio>

int main()
{
    std::fputs("sqlbench: this program is not built yet\n", stderr);
    return 0;
}
