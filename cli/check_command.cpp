// check-abs and check-percent: each row of a CSV file of measurements judged
// by the library, written out with its verdict and results.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "block_pipeline.h"
#include "commands.h"
#include "dialect_options.h"
#include "failure.h"
#include "input_file.h"
#include "library_loader.h"
#include "measurement_reader.h"
#include "memory_source.h"
#include "number_field.h"
#include "number_text.h"
#include "options.h"
#include "output_file.h"
#include "progress.h"

namespace tovrak3_cli {
namespace {

// A quantity the check takes: read from a column, or one value for all rows.
struct Quantity {
    const char* name = nullptr;    // its default column, and its column in the output
    bool may_be_constant = false;  // the measured value is always a column
    std::string column;            // --NAME-column
    bool column_given = false;
    double constant = 0;  // --NAME
    bool constant_given = false;
    std::size_t index = 0;  // of its column in the file
};

struct Layout {
    std::vector<std::string> header;                            // of the output
    std::vector<std::pair<std::size_t, std::string>> replaced;  // file column: the constant's text
    std::string added;  // the texts of constants the file has no column for, each after a delimiter
};

std::string option_name(const char* quantity) {
    std::string name = std::string("--") + quantity;
    std::replace(name.begin(), name.end(), '_', '-');
    return name;
}

std::string words(const char* quantity) {
    std::string text = quantity;
    std::replace(text.begin(), text.end(), '_', ' ');
    return text;
}

std::string number_text(double value, char decimal_mark) {
    char text[number_text_capacity];
    return std::string(text, format_number(value, decimal_mark, text));
}

// Where each quantity comes from, and the output's columns: the input's, a
// quantity given as one value shown in its own column (replacing the file's
// column of that name, or added), then the results.
Layout lay_out(std::vector<Quantity>& quantities, const std::vector<const char*>& results,
               const std::vector<std::string>& header, const std::string& name, const Dialect& dialect) {
    Layout layout;
    layout.header = header;
    std::vector<std::string> added_names;
    auto count = [&header](const std::string& column) { return std::count(header.begin(), header.end(), column); };
    auto index_of = [&header](const std::string& column) {
        return static_cast<std::size_t>(std::find(header.begin(), header.end(), column) - header.begin());
    };
    for (Quantity& quantity : quantities) {
        if (quantity.constant_given) {
            if (count(quantity.name) > 1) {
                throw Failure(name + ":1: column " + quoted(quantity.name) + " appears more than once");
            }
            std::string text = number_text(quantity.constant, dialect.decimal_mark);
            if (count(quantity.name) == 1) {
                layout.replaced.emplace_back(index_of(quantity.name), text);
            } else {
                added_names.emplace_back(quantity.name);
                layout.added += dialect.delimiter + text;
            }
            continue;
        }
        std::string column = quantity.column_given ? quantity.column : quantity.name;
        if (count(column) == 0) {
            std::string columns;
            for (const std::string& existing : header) {
                columns += columns.empty() ? "" : ", ";
                columns += quoted(existing);
            }
            std::string message = name + ":1: no column " + quoted(column);
            message += " (the columns are " + columns + ")";
            throw Failure(message);
        }
        if (count(column) > 1) {
            throw Failure(name + ":1: column " + quoted(column) + " appears more than once");
        }
        quantity.index = index_of(column);
        quantity.column = column;
    }
    for (const char* result : results) {
        if (count(result) > 0) {
            throw Failure(name + ":1: column " + quoted(result) + " is one the output adds");
        }
    }
    layout.header.insert(layout.header.end(), added_names.begin(), added_names.end());
    layout.header.insert(layout.header.end(), results.begin(), results.end());
    return layout;
}

void append_decimal_comma_text(std::string& out, const char* text, char decimal_mark) {
    std::size_t start = out.size();
    out += text;
    if (decimal_mark != '.') {
        std::replace(out.begin() + static_cast<std::ptrdiff_t>(start), out.end(), '.', decimal_mark);
    }
}

// The absolute check of one row's values (measured, reference, tolerance):
// its results after a delimiter each, and the line's end.
std::int32_t judge_absolute(const Library& library, const double* values, const Dialect& dialect, std::string& out) {
    double deviation = 0;
    std::int32_t verdict = library.povCheckValueAbs(values[0], values[1], values[2], &deviation);
    // The row's end in one piece: one append instead of five, on the path
    // every row of a big file takes.
    char row_end[number_text_capacity + 8];  // ",pass," or ",fail,", the deviation and "\n"
    char* end = row_end;
    *end++ = dialect.delimiter;
    end = std::copy_n(verdict == 0 ? "pass" : "fail", 4, end);
    *end++ = dialect.delimiter;
    end += format_number(deviation, dialect.decimal_mark, end);
    *end++ = '\n';
    out.append(row_end, static_cast<std::size_t>(end - row_end));
    return verdict;
}

// The percent-of-value check (norm value, reference, measured, tolerance).
std::int32_t judge_percent(const Library& library, const double* values, const Dialect& dialect, std::string& out) {
    char tolerance_text[32];
    char deviation_text[32];
    std::int32_t verdict =
        library.povCheckValueProc(values[0], values[1], values[2], values[3], tolerance_text, deviation_text);
    out += dialect.delimiter;
    out += verdict == 0 ? "pass" : "fail";
    out += dialect.delimiter;
    append_decimal_comma_text(out, tolerance_text, dialect.decimal_mark);
    out += dialect.delimiter;
    append_decimal_comma_text(out, deviation_text, dialect.decimal_mark);
    out += '\n';
    return verdict;
}

// What makes one check command: its quantities in the order its function
// takes them, the columns it adds, and how it judges a row.
struct CheckKind {
    struct QuantityKind {
        const char* name;
        bool may_be_constant;  // one value for all rows instead of a column
    };
    const char* command;
    const char* description;
    std::size_t quantity_count;
    QuantityKind quantities[4];
    std::size_t result_count;
    const char* results[3];
    std::int32_t (*judge)(const Library& library, const double* values, const Dialect& dialect, std::string& out);
};

constexpr CheckKind kAbsolute = {"check-abs",
                                 "Absolute check of each row of a CSV file; exit 1 when any row fails.",
                                 3,
                                 {{"measured", false}, {"reference", true}, {"tolerance", true}, {nullptr, false}},
                                 2,
                                 {"verdict", "deviation", nullptr},
                                 judge_absolute};

constexpr CheckKind kPercent = {"check-percent",
                                "Percent-of-value check of each row of a CSV file; exit 1 when any row fails.",
                                4,
                                {{"norm_value", true}, {"reference", true}, {"measured", false}, {"tolerance", true}},
                                3,
                                {"verdict", "tolerance_text", "deviation_text"},
                                judge_percent};

// Writes the rows of the output: the header, and each record's fields as
// the layout has them (the file's text unchanged where it can be), before
// the check's results.
class RowWriter {
public:
    RowWriter(const Layout& layout, const Dialect& dialect) : layout_(layout), dialect_(dialect) {}

    void header(std::string& out) const {
        for (std::size_t at = 0; at < layout_.header.size(); ++at) {
            if (at > 0) {
                out += dialect_.delimiter;
            }
            append_field(out, layout_.header[at], dialect_.delimiter);
        }
        out += '\n';
    }

    // The record's columns, without the line's end.
    void fields(const Record& record, std::string& out) {
        if (record.plain && layout_.replaced.empty()) {
            out += record.line;
        } else {
            fields_.assign(record.fields.begin(), record.fields.end());
            for (const auto& replacement : layout_.replaced) {
                fields_[replacement.first] = replacement.second;
            }
            for (std::size_t at = 0; at < fields_.size(); ++at) {
                if (at > 0) {
                    out += dialect_.delimiter;
                }
                append_field(out, fields_[at], dialect_.delimiter);
            }
        }
        out += layout_.added;
    }

private:
    const Layout& layout_;
    Dialect dialect_;
    std::vector<std::string_view> fields_;
};

// The values of one record's quantities; Failure naming the line and
// column of the first field that is no number.
void read_values(const Record& record, const std::vector<Quantity>& quantities, const Dialect& dialect,
                 const std::string& name, std::vector<double>& values) {
    for (std::size_t at = 0; at < quantities.size(); ++at) {
        const Quantity& quantity = quantities[at];
        if (quantity.constant_given) {
            values[at] = quantity.constant;
            continue;
        }
        std::string_view field = record.fields[quantity.index];
        // parse_number on the path every field takes; read_number, which
        // tells why a field is no number, only for the message.
        if (!parse_number(field, dialect.decimal_mark, values[at])) {
            const char* problem = read_number(field, dialect.decimal_mark, values[at]);
            throw Failure(name + ":" + std::to_string(record.line_number) + ": " + quoted(field) + " in column " +
                          quoted(quantity.column) + " " + problem);
        }
    }
}

// What every job shares to check a record: read-only once the header is read.
struct RowCheck {
    const CheckKind& kind;
    const Library& library;
    const std::vector<Quantity>& quantities;
    const Dialect& dialect;
    const std::string& name;  // of the input, in messages
    std::size_t width;        // fields a record has
};

// One record checked and written into `out` with its results; its verdict
// (0 pass). Failure, with nothing written, for a record that cannot be.
std::int32_t check_record(const RowCheck& check, const Record& record, RowWriter& writer, std::vector<double>& values,
                          std::string& out) {
    if (record.fields.size() != check.width) {
        throw Failure(check.name + ":" + std::to_string(record.line_number) + ": " +
                      std::to_string(record.fields.size()) + " fields, the header names " +
                      std::to_string(check.width));
    }
    read_values(record, check.quantities, check.dialect, check.name, values);
    writer.fields(record, out);
    return check.kind.judge(check.library, values.data(), check.dialect, out);
}

// The greatest --jobs: more threads than that only wait for one another.
constexpr unsigned kMostJobs = 256;

unsigned jobs_of(const std::string& text, bool given) {
    if (!given) {
        return std::min(usable_processors(), kMostJobs);
    }
    unsigned jobs = 0;
    const char* end = text.data() + text.size();
    auto result = std::from_chars(text.data(), end, jobs);
    if (text.empty() || result.ec != std::errc() || result.ptr != end || jobs < 1 || jobs > kMostJobs) {
        throw Failure("argument -j/--jobs: " + quoted(text) + " is not a number of jobs from 1 to " +
                      std::to_string(kMostJobs));
    }
    return jobs;
}

// The records checked on `jobs` threads in blocks, written in order: the
// same bytes, summary and first failure as one thread gives.
int run_check_in_blocks(const RowCheck& check, InputFile& input, const std::string& output,
                        std::vector<Quantity>& quantities, const std::vector<const char*>& results, unsigned jobs) {
    const Dialect& dialect = check.dialect;
    RowCheck shared = check;
    std::unique_ptr<Layout> layout;
    std::unique_ptr<OutputFile> out;
    std::unique_ptr<Progress> progress;
    std::uint64_t rows = 0;
    std::uint64_t failed = 0;
    auto start = [&](Block& block) {
        MemorySource source(block.text, block.text.size(), input.name());
        MeasurementReader reader(source, dialect);
        shared.width = reader.header().size();
        layout = std::make_unique<Layout>(lay_out(quantities, results, reader.header(), input.name(), dialect));
        out = std::make_unique<OutputFile>(output, std::vector<FileIdentity>{input.status().identity});
        progress =
            std::make_unique<Progress>("rows", input.status().kind == FileKind::regular ? input.status().size : 0);
        std::string header;
        RowWriter(*layout, dialect).header(header);
        out->write(header);
    };
    auto check_block = [&](Block& block) {
        MemorySource source(block.text, block.text.size(), input.name());
        std::unique_ptr<MeasurementReader> reader =
            block.first ? std::make_unique<MeasurementReader>(source, dialect)
                        : std::make_unique<MeasurementReader>(source, dialect, block.lines_before);
        RowWriter writer(*layout, dialect);
        std::vector<double> values(quantities.size());
        Record record;
        while (reader->next(record)) {
            block.failed += check_record(shared, record, writer, values, block.out) != 0 ? 1 : 0;
            ++block.rows;
        }
    };
    auto write = [&](Block& block) {
        if (out) {
            out->write(block.out);
            rows += block.rows;
            failed += block.failed;
            progress->update(block.bytes_read, rows);
        }
        if (block.has_failure) {
            throw Failure(block.failure);
        }
    };
    // As one thread does: results go on while the input may keep them waiting.
    bool input_may_wait = input.status().kind != FileKind::regular;
    auto idle = [&out, input_may_wait] {
        if (out && input_may_wait) {
            out->push();
        }
    };
    check_in_blocks(input, dialect.delimiter, jobs, start, check_block, write, idle);
    if (rows == 0) {
        throw Failure(input.name() + ": no rows to check below the header");
    }
    progress->finish();
    out->commit();
    (void)std::fprintf(stderr, "%llu rows, %llu failed\n", static_cast<unsigned long long>(rows),
                       static_cast<unsigned long long>(failed));
    return failed > 0 ? kExitFailed : kExitDone;
}

int run_check(const Arguments& arguments, const CheckKind& kind) {
    std::vector<Quantity> quantities(kind.quantity_count);
    for (std::size_t at = 0; at < quantities.size(); ++at) {
        quantities[at].name = kind.quantities[at].name;
        quantities[at].may_be_constant = kind.quantities[at].may_be_constant;
    }
    const std::vector<const char*> results(kind.results, kind.results + kind.result_count);
    std::string measurements;
    std::string output;
    bool output_given = false;
    DialectOptions dialect_options;
    CommandLine command_line(std::string("tovrak3-math ") + kind.command, kind.description);
    command_line.positional("measurements", &measurements, "CSV file with a header row (- for stdin)");
    command_line.text("-o", "--output", "FILE", &output, &output_given,
                      "CSV file: the input columns and each row's verdict and results (default or -: stdout)");
    for (Quantity& quantity : quantities) {
        std::string option = option_name(quantity.name);
        command_line.text(nullptr, (option + "-column").c_str(), "NAME", &quantity.column, &quantity.column_given,
                          ("column of the " + words(quantity.name) + " (default " + quantity.name + ")").c_str());
        if (quantity.may_be_constant) {
            command_line.number(option.c_str(), "VALUE", &quantity.constant, &quantity.constant_given,
                                ("one " + words(quantity.name) + " for every row, instead of a column").c_str());
            command_line.exclusive(std::string(option + "-column").c_str(), std::string(option).c_str());
        }
    }
    std::string jobs_text;
    bool jobs_given = false;
    command_line.text("-j", "--jobs", "N", &jobs_text, &jobs_given,
                      "check on N threads, the output unchanged (default: the processors this process may use)");
    dialect_options.add_to(command_line);
    if (!command_line.parse(arguments)) {
        return kExitDone;
    }
    Dialect dialect = dialect_options.dialect();
    // Checked alike everywhere; where the platform has no threads, one job.
    unsigned jobs = jobs_of(jobs_text, jobs_given);
    if (!blocks_run_in_parallel()) {
        jobs = 1;
    }
    Library library = load_library();

    InputFile input(measurements);
    if (jobs > 1) {
        RowCheck check{kind, library, quantities, dialect, input.name(), 0};
        return run_check_in_blocks(check, input, output, quantities, results, jobs);
    }
    MeasurementReader reader(input, dialect);
    RowCheck check{kind, library, quantities, dialect, input.name(), reader.header().size()};
    Layout layout = lay_out(quantities, results, reader.header(), input.name(), dialect);
    OutputFile out(output, {input.status().identity});
    Progress progress("rows", input.status().kind == FileKind::regular ? input.status().size : 0);
    RowWriter writer(layout, dialect);

    std::string text;
    input.before_waiting([&out, &text] {
        out.write(text);
        text.clear();
        out.push();
    });
    writer.header(text);
    std::vector<double> values(quantities.size());
    Record record;
    std::uint64_t rows = 0;
    std::uint64_t failed = 0;
    while (reader.next(record)) {
        failed += check_record(check, record, writer, values, text) != 0 ? 1 : 0;
        ++rows;
        if (text.size() >= (std::size_t{1} << 16)) {
            out.write(text);
            text.clear();
            progress.update(input.bytes_read(), rows);
        }
    }
    if (rows == 0) {
        throw Failure(input.name() + ": no rows to check below the header");
    }
    out.write(text);
    progress.finish();
    out.commit();
    (void)std::fprintf(stderr, "%llu rows, %llu failed\n", static_cast<unsigned long long>(rows),
                       static_cast<unsigned long long>(failed));
    return failed > 0 ? kExitFailed : kExitDone;
}

}  // namespace

int run_check_abs(const Arguments& arguments) { return run_check(arguments, kAbsolute); }
int run_check_percent(const Arguments& arguments) { return run_check(arguments, kPercent); }

}  // namespace tovrak3_cli
