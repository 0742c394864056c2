// Runs every case of the shared table through the library's exports and
// compares results, verdicts and texts bit for bit and byte for byte. After
// each call the caller's x87 control word and MXCSR modes must be unchanged.
//
//   check_shared_cases TABLE [--x87-precision=53]
//
// With --x87-precision=53 (Windows) the x87 precision control is set to 53
// bits first, as a host built with Microsoft's compiler runs; without it the
// control word stays as the start-up code left it.
#include <cstdio>
#include <fstream>
#include <string>

#if defined(_WIN32)
#include <float.h>
#endif

#include "case_runner.h"
#include "case_table.h"
#include "fp_control.h"
#include "tovrak3_math.h"

using case_table::Case;

namespace {

// The exports as linked in, the way a host that links the library calls them.
const case_runner::Exports kLinked = {tovrak3Math_translateResults, tovrak3Math_translateResultsFloat,
                                      tovrak3Math_povCheckValueAbs, tovrak3Math_povCheckValueProc};

}  // namespace

int main(int argc, char** argv) {
    const bool set53 = argc == 3 && std::string(argv[2]) == "--x87-precision=53";
    if (argc != 2 && !set53) {
        std::fprintf(stderr, "usage: check_shared_cases TABLE [--x87-precision=53]\n");
        return 2;
    }
    if (set53) {
#if defined(_WIN32)
        fp_control::setX87Precision53();
#else
        std::fprintf(stderr, "check_shared_cases: --x87-precision=53 is for Windows builds only\n");
        return 2;
#endif
    }
    std::ifstream table(argv[1], std::ios::binary);
    if (!table) {
        std::fprintf(stderr, "check_shared_cases: %s: cannot be read\n", argv[1]);
        return 2;
    }

    const fp_control::State before = fp_control::current();
    int cases = 0;
    int differences = 0;
    int version = 0;  // none named
    std::string line;
    for (int number = 1; std::getline(table, line); ++number) {
        if (case_table::isComment(line)) {
            if (number == 1) {
                case_table::parseVersion(line, version);
            }
            continue;
        }
        Case c;
        if (!case_table::parse(line, c)) {
            std::fprintf(stderr, "check_shared_cases: %s:%d: not a case line: %s\n", argv[1], number, line.c_str());
            return 2;
        }
        ++cases;
        const std::string got = case_table::format(case_runner::run(kLinked, c));
        const fp_control::State after = fp_control::current();
        if (got != line) {
            if (++differences <= 20) {
                std::printf("%s:%d: want %s\n%*s got  %s\n", argv[1], number, line.c_str(),
                            static_cast<int>(std::to_string(number).size() + std::string(argv[1]).size() + 2), "",
                            got.c_str());
            }
        }
        if (!fp_control::sameModes(before, after)) {
            std::printf("%s:%d: the call changed the floating-point modes: x87 %04x -> %04x, MXCSR %08x -> %08x\n",
                        argv[1], number, before.x87ControlWord, after.x87ControlWord,
                        static_cast<unsigned>(before.mxcsr), static_cast<unsigned>(after.mxcsr));
            return 1;
        }
    }
    if (cases == 0) {
        std::fprintf(stderr, "check_shared_cases: %s: holds no cases\n", argv[1]);
        return 2;
    }
    const std::string named = version > 0 ? std::to_string(version) : "not named";
    std::printf("table version %s: %d cases, %d differ; x87 control word %04x (%d-bit precision), MXCSR %08x\n",
                named.c_str(), cases, differences, before.x87ControlWord, fp_control::x87PrecisionBits(before),
                static_cast<unsigned>(before.mxcsr));
    return differences == 0 ? 0 : 1;
}
