#include <cstdio>

int main()
{
    std::fputs("dbscope: this program is not built yet\n", stderr);
    return 0;
}
