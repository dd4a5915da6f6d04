#include <cstdio>

int main()
{
    fprintf(stderr, "usage: dravo-cli COMMAND ...\n");
    return 2;
}
