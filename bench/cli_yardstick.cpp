// The yardstick of the command line's absolute check: a plain C++ loop over
// the same CSV file, calling the same library file.
//
//   cli_yardstick LIBRARY MEASUREMENTS.csv OUTPUT.csv
//
// It reads blocks, converts the three numbers of each row (name, measured,
// reference, tolerance) with std::from_chars, calls the check and writes the
// row with its verdict and deviation (std::to_chars). No dialects, quotes or
// error messages: the file is the benchmark's own.
#include <dlfcn.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using CheckAbs = std::int32_t (*)(double, double, double, double*);

constexpr std::size_t block_bytes = 1 << 16;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        (void)std::fprintf(stderr, "usage: cli_yardstick LIBRARY MEASUREMENTS.csv OUTPUT.csv\n");
        return 2;
    }
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        (void)std::fprintf(stderr, "cli_yardstick: %s\n", dlerror());
        return 2;
    }
    auto check = reinterpret_cast<CheckAbs>(dlsym(library, "tovrak3Math_povCheckValueAbs"));
    std::FILE* input = std::fopen(argv[2], "rb");
    std::FILE* output = std::fopen(argv[3], "wb");
    if (check == nullptr || input == nullptr || output == nullptr) {
        (void)std::fprintf(stderr, "cli_yardstick: cannot start\n");
        return 2;
    }
    std::vector<char> data(block_bytes * 2);
    std::string out;
    out.reserve(block_bytes * 2);
    std::size_t held = 0;
    bool header = true;
    long rows = 0;
    long failed = 0;
    for (;;) {
        std::size_t read = std::fread(data.data() + held, 1, block_bytes, input);
        held += read;
        const char* line = data.data();
        const char* end = data.data() + held;
        for (;;) {
            const char* newline =
                static_cast<const char*>(std::memchr(line, '\n', static_cast<std::size_t>(end - line)));
            if (newline == nullptr) {
                break;
            }
            out.append(line, newline);
            if (header) {
                out += ",verdict,deviation\n";
                header = false;
            } else {
                double values[3] = {0.0, 0.0, 0.0};
                const char* field =
                    static_cast<const char*>(std::memchr(line, ',', static_cast<std::size_t>(newline - line)));
                for (double& value : values) {
                    field = std::from_chars(field + 1, newline, value).ptr;
                }
                double deviation = 0.0;
                std::int32_t verdict = check(values[0], values[1], values[2], &deviation);
                out += verdict == 0 ? ",pass," : ",fail,";
                char text[32];
                out.append(text, std::to_chars(text, text + sizeof text, deviation).ptr);
                out += '\n';
                ++rows;
                failed += verdict;
            }
            line = newline + 1;
        }
        if (out.size() >= block_bytes) {
            (void)std::fwrite(out.data(), 1, out.size(), output);
            out.clear();
        }
        held = static_cast<std::size_t>(end - line);
        if (held > block_bytes) {
            (void)std::fprintf(stderr, "cli_yardstick: a line longer than %zu bytes\n", block_bytes);
            return 2;
        }
        std::memmove(data.data(), line, held);
        if (read == 0) {
            break;
        }
    }
    (void)std::fwrite(out.data(), 1, out.size(), output);
    (void)std::fclose(input);
    if (std::fclose(output) != 0) {
        (void)std::fprintf(stderr, "cli_yardstick: cannot write %s\n", argv[3]);
        return 2;
    }
    (void)std::fprintf(stderr, "%ld rows, %ld failed\n", rows, failed);
    return failed != 0 ? 1 : 0;
}
