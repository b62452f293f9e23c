// Sample caller: drives the library only through its public automation interface.
#include <cstdio>
#include <cstring>

static void usage() {
    std::puts("usage: kelo-caller [--help]\n"
              "  --help   print this text");
}

int main(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0) {
        usage();
        return 0;
    }
    std::fprintf(stderr, "unknown command: %s\n", argv[1]);
    usage();
    return 2;
}
