/* A child program for the launch tests: echo_args <output file> <exit code> [arguments...]
   writes every further argument, one per line, and the working directory on the last line to
   the output file, then exits with the given code. */
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 3) return 100;
    FILE* out = fopen(argv[1], "w");
    if (!out) return 101;
    for (int i = 3; i < argc; ++i) fprintf(out, "%s\n", argv[i]);
    char cwd[4096];
    fprintf(out, "cwd=%s\n", getcwd(cwd, sizeof cwd) ? cwd : "?");
    fclose(out);
    return atoi(argv[2]);
}
