/* The floor for loading: read a whole file with one call and count its
   0x01 bytes (the card marks). usage: readcount FILE */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: readcount FILE\n");
        return 2;
    }
    int fd = open(argv[1], O_RDONLY);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) {
        perror(argv[1]);
        return 1;
    }
    size_t size = (size_t)st.st_size;
    char* data = malloc(size + 1);
    if (data == NULL)
        return 1;
    size_t done = 0;
    while (done < size) {
        ssize_t n = read(fd, data + done, size - done);
        if (n <= 0)
            break;
        done += (size_t)n;
    }
    close(fd);
    unsigned long marks = 0;
    for (size_t i = 0; i < done; i++)
        marks += data[i] == 1;
    printf("%lu\n", marks);
    free(data);
    return 0;
}
