#include <cstdio>

int main()
{
    std::fputs("datloader: this program is not built yet\n", stderr);
    return 0;
}
