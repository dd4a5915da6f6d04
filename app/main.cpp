#include <cstdio>

int main()
{
    printf("dravo: not yet\n");
    return 0;
}
