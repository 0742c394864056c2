// Runs every case of the shared table through the library's exports and
// compares results, verdicts and texts bit for bit and byte for byte. After
// each call the caller's x87 control word and MXCSR modes must be unchanged.
//
//   check_shared_cases TABLE [--x87-precision=53|--x87-precision=both]
//
// With --x87-precision=53 (Windows) the x87 precision control is set to 53
// bits first, as a host built with Microsoft's compiler runs; without it the
// control word stays as the start-up code left it. With
// --x87-precision=both the table runs twice in one process, as the start-up
// code left the control word and then at 53 bits: one start of a program
// instead of two (32-bit wine under emulation starts slowly).
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#if defined(_WIN32)
#include <float.h>
#endif

#include "case_runner.h"
#include "case_table.h"
#include "fp_control.h"
#include "table_file.h"
#include "tovrak3_math.h"

using case_table::Case;

namespace {

// The exports as linked in, the way a host that links the library calls them.
const case_runner::Exports kLinked = {tovrak3Math_translateResults, tovrak3Math_translateResultsFloat,
                                      tovrak3Math_povCheckValueAbs, tovrak3Math_povCheckValueProc};

// Runs the table once under the current floating-point modes; 0 when every
// case matches, 1 on a difference, 2 on a table that cannot be used.
int checkTable(const char* path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "check_shared_cases: %s: cannot be read\n", path);
        return 2;
    }
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    case_table::Table table;
    try {
        table = case_table::read(bytes);
    } catch (const case_table::TableError& error) {
        const std::string line = error.line() > 0 ? ":" + std::to_string(error.line()) : "";
        std::fprintf(stderr, "check_shared_cases: %s%s: %s\n", path, line.c_str(), error.what());
        return 2;
    }

    const fp_control::State before = fp_control::current();
    int differences = 0;
    for (const auto& [number, c] : table.cases) {
        const std::string want = case_table::format(c);
        const std::string got = case_table::format(case_runner::run(kLinked, c));
        const fp_control::State after = fp_control::current();
        if (got != want) {
            if (++differences <= 20) {
                std::printf("%s:%ld: want %s\n%*s got  %s\n", path, number, want.c_str(),
                            static_cast<int>(std::to_string(number).size() + std::string(path).size() + 2), "",
                            got.c_str());
            }
        }
        if (!fp_control::sameModes(before, after)) {
            std::printf("%s:%ld: the call changed the floating-point modes: x87 %04x -> %04x, MXCSR %08x -> %08x\n",
                        path, number, before.x87ControlWord, after.x87ControlWord, static_cast<unsigned>(before.mxcsr),
                        static_cast<unsigned>(after.mxcsr));
            return 1;
        }
    }
    std::printf("table version %d: %ld cases, %d differ; x87 control word %04x (%d-bit precision), MXCSR %08x\n",
                table.version, static_cast<long>(table.cases.size()), differences, before.x87ControlWord,
                fp_control::x87PrecisionBits(before), static_cast<unsigned>(before.mxcsr));
    return differences == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string option = argc == 3 ? argv[2] : "";
    const bool set53 = option == "--x87-precision=53";
    const bool both = option == "--x87-precision=both";
    if (argc != 2 && !set53 && !both) {
        std::fprintf(stderr, "usage: check_shared_cases TABLE [--x87-precision=53|--x87-precision=both]\n");
        return 2;
    }
#if defined(_WIN32)
    if (set53) {
        fp_control::setX87Precision53();
    }
    int status = checkTable(argv[1]);
    if (both && status != 2) {
        fp_control::setX87Precision53();
        const int second = checkTable(argv[1]);
        status = second != 0 ? second : status;
    }
    return status;
#else
    if (set53 || both) {
        std::fprintf(stderr, "check_shared_cases: %s is for Windows builds only\n", option.c_str());
        return 2;
    }
    return checkTable(argv[1]);
#endif
}
