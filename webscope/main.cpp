#include <cstdio>

int main()
{
    std::fputs("webscope: this program is not built yet\n", stderr);
    return 0;
}
