// translate: a raw capture of little-endian 16-bit code words into values,
// as CSV (code,value) or as a .npy array.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "commands.h"
#include "dialect_options.h"
#include "failure.h"
#include "input_file.h"
#include "library_loader.h"
#include "npy.h"
#include "number_text.h"
#include "options.h"
#include "output_file.h"
#include "progress.h"

namespace tovrak3_cli {
namespace {

// 2^18 = 262144 code words, so each read fills at most 524288 bytes.
constexpr std::size_t kCodeWordsPerBlock = std::size_t{1} << 18;

bool ends_with(const std::string& text, const char* end) {
    std::size_t size = std::strlen(end);
    return text.size() >= size && text.compare(text.size() - size, size, end) == 0;
}

// Looks at the first byte in memory of the 16-bit value 1, which is 1 only on a little-endian
// host.
bool little_endian_host() {
    const std::uint16_t probe = 1;
    unsigned char first;
    std::memcpy(&first, &probe, 1);
    return first == 1;
}

// The values' bytes, little-endian whatever the processor.
template <typename Value>
void write_values(OutputFile& out, const Value* values, std::size_t count, bool swap) {
    // On a little-endian host the values in memory are already in the byte order that "<f4" and
    // "<f8" declare.
    if (!swap) {
        out.write(reinterpret_cast<const char*>(values), count * sizeof(Value));
        return;
    }
    char bytes[sizeof(Value)];
    for (std::size_t at = 0; at < count; ++at) {
        std::memcpy(bytes, values + at, sizeof(Value));
        // Reverses the value's bytes in place, for example four for a float and eight for a
        // double.
        for (std::size_t low = 0, high = sizeof(Value) - 1; low < high; ++low, --high) {
            std::swap(bytes[low], bytes[high]);
        }
        out.write(bytes, sizeof(Value));
    }
}

template <typename Value>
void write_rows(OutputFile& out, const std::uint16_t* codes, const Value* values, std::size_t count,
                const Dialect& dialect, std::string& text) {
    text.clear();
    char line[64];
    for (std::size_t at = 0; at < count; ++at) {
        // A 16-bit code takes at most five digits (65535), so an 8-byte bound is enough for the
        // code part.
        char* end = std::to_chars(line, line + 8, codes[at]).ptr;
        *end++ = dialect.delimiter;
        end += format_number(values[at], dialect.decimal_mark, end);
        *end++ = '\n';
        text.append(line, static_cast<std::size_t>(end - line));
    }
    out.write(text);
}

// A full scale whose results the output's type cannot hold - one beyond its
// range, or one that rounds to zero in binary32 - would give inf, nan or
// zeros for every code: refused before anything is read. The library's own
// results for the extreme codes (minus full scale, one step below it) show it.
void refuse_full_scale_beyond_range(const Library& library, double full_scale, bool float32) {
    // Only these two codes are translated, and both results must be finite.
    const std::uint16_t extremes[] = {0x0000, 0x3FFF};
    bool finite = true;
    bool vanishes = false;
    if (float32) {
        float full_scale32 = static_cast<float>(full_scale);
        float results[2];
        library.translateResultsFloat(full_scale32, extremes, results, 2);
        finite = std::isfinite(results[0]) && std::isfinite(results[1]);
        // This case exists only in binary32: a nonzero full scale so small that converting it to
        // float gives zero, such as 1e-50.
        vanishes = full_scale32 == 0 && full_scale != 0;
    } else {
        double results[2];
        library.translateResults(full_scale, extremes, results, 2);
        finite = std::isfinite(results[0]) && std::isfinite(results[1]);
    }
    if (finite && !vanishes) {
        return;
    }
    char text[number_text_capacity];
    std::string value(text, format_number(full_scale, '.', text));
    const char* type = float32 ? "binary32 (--float32)" : "binary64";
    throw Failure("argument --full-scale: " + value +
                  (vanishes ? std::string(" rounds to zero in ") + type
                            : std::string(" gives results beyond the range of ") + type));
}

}  // namespace

int run_translate(const Arguments& arguments) {
    std::string capture;
    double full_scale = 0;
    bool full_scale_given = false;
    bool float32 = false;
    std::string output;
    bool output_given = false;
    DialectOptions dialect_options;
    CommandLine command_line("tovrak3-math translate",
                             "Translates a raw capture of little-endian 16-bit code words into values.");
    command_line.positional("capture", &capture, "file of little-endian 16-bit code words (- for stdin)");
    command_line.number("--full-scale", "FS", &full_scale, &full_scale_given,
                        "value of full scale, in the unit of the results", true);
    command_line.flag(nullptr, "--float32", &float32, "translate in binary32 instead of binary64");
    command_line.text("-o", "--output", "FILE", &output, &output_given,
                      "FILE.npy: a numpy array; any other name: CSV (code,value); default or -: CSV on stdout");
    dialect_options.add_to(command_line);
    if (!command_line.parse(arguments)) {
        return kExitDone;
    }
    Dialect dialect = dialect_options.dialect();
    Library library = load_library();
    // The check runs before the capture is opened, so a refused full scale reads and writes
    // nothing.
    refuse_full_scale_beyond_range(library, full_scale, float32);

    InputFile input(capture);
    bool as_npy = output != kStandardStream && ends_with(output, ".npy");
    const char* descr = float32 ? "<f4" : "<f8";
    OutputFile out(output, {input.status().identity}, as_npy);
    // Registers out.push() to run before the input waits for more bytes.
    input.before_waiting([&out] { out.push(); });
    // The progress total is known only for a regular file; any other input gets 0.
    Progress progress("code words", input.status().kind == FileKind::regular ? input.status().size : 0);
    if (as_npy) {
        // The .npy header is written first with a count of 0 and rewritten at the start of the
        // file once the final count is known.
        out.write(npy_header(descr, 0));
    } else {
        out.write(std::string("code") + dialect.delimiter + "value\n");
    }

    bool swap = !little_endian_host();
    float full_scale32 = static_cast<float>(full_scale);
    std::vector<unsigned char> bytes(2 * kCodeWordsPerBlock);
    std::vector<std::uint16_t> codes(kCodeWordsPerBlock);
    std::vector<double> values(float32 ? 0 : kCodeWordsPerBlock);
    std::vector<float> values32(float32 ? kCodeWordsPerBlock : 0);
    std::string text;
    // `held` is at most 1 between reads: the odd byte left over from the last block.
    std::size_t held = 0;  // bytes in `bytes` not yet translated
    std::uint64_t count = 0;
    for (;;) {
        // Reads into the space after the held byte, so a code word split across two reads is
        // joined again.
        std::size_t got = input.read(reinterpret_cast<char*>(bytes.data()) + held, bytes.size() - held);
        if (got == 0) {
            break;
        }
        held += got;
        // An odd byte at the end of the block is left out of `words` and kept for the next read.
        std::size_t words = held / 2;
        for (std::size_t at = 0; at < words; ++at) {
            // The code is assembled low byte first, whatever the host's byte order.
            codes[at] = static_cast<std::uint16_t>(bytes[2 * at] | (bytes[2 * at + 1] << 8));
        }
        // `words` is at most 2^18, so the narrowing to int32 cannot overflow.
        auto word_count = static_cast<std::int32_t>(words);
        if (float32) {
            library.translateResultsFloat(full_scale32, codes.data(), values32.data(), word_count);
            as_npy ? write_values(out, values32.data(), words, swap)
                   : write_rows(out, codes.data(), values32.data(), words, dialect, text);
        } else {
            library.translateResults(full_scale, codes.data(), values.data(), word_count);
            as_npy ? write_values(out, values.data(), words, swap)
                   : write_rows(out, codes.data(), values.data(), words, dialect, text);
        }
        // The odd byte moves to the front of the buffer. For example, held = 5 gives 2 words,
        // bytes[4] goes to bytes[0] and held becomes 1.
        if (held % 2 != 0) {
            bytes[0] = bytes[held - 1];
        }
        held %= 2;
        count += words;
        progress.update(input.bytes_read(), count);
    }
    // A leftover byte at end of input means an odd byte count, which is refused before the output
    // is committed.
    if (held != 0) {
        throw Failure(input.name() + ": " + std::to_string(input.bytes_read()) +
                      " bytes is not a whole number of 16-bit code words");
    }
    // An empty capture is refused the same way, so no empty output is committed.
    if (count == 0) {
        throw Failure(input.name() + ": holds no code words");
    }
    if (as_npy) {
        std::string header = npy_header(descr, count);
        out.write_at_start(header.data(), header.size());
    }
    progress.finish();
    // The output is committed only after every check has passed. The count goes to stderr, so CSV
    // written to stdout stays only rows.
    out.commit();
    (void)std::fprintf(stderr, "%llu code words\n", static_cast<unsigned long long>(count));
    return kExitDone;
}

}  // namespace tovrak3_cli
