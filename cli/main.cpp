// tovrak3-math: the command line; each command is a function of its arguments.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "qualify.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "tovrak3-math: a command is needed: qualify\n");
        return 2;
    }
    const std::vector<std::string> arguments(argv + 2, argv + argc);
    if (std::strcmp(argv[1], "qualify") == 0) {
        return tovrak3_cli::run_qualify(arguments);
    }
    std::fprintf(stderr, "tovrak3-math: unknown command %s\n", argv[1]);
    return 2;
}
