// The options of a command, read from its arguments the way the command
// line has always read them: long options also as --name=VALUE and by an
// unambiguous prefix, -o FILE also as -oFILE, "--" before a file name that
// begins with "-". A mistake is one line in the user's words.
#ifndef TOVRAK3_CLI_OPTIONS_H
#define TOVRAK3_CLI_OPTIONS_H

#include <string>
#include <vector>

namespace tovrak3_cli {

class CommandLine {
public:
    // `usage_name`: "tovrak3-math check-abs"; `description`: one sentence.
    CommandLine(std::string usage_name, std::string description);

    // A file or other word in its place. Optional ones keep `target` as it is.
    void positional(const char* metavar, std::string* target, const char* help, bool required = true);
    // An option without a value.
    void flag(const char* short_name, const char* long_name, bool* target, const char* help);
    // An option with a text value; `given` tells whether it appeared.
    void text(const char* short_name, const char* long_name, const char* metavar, std::string* target, bool* given,
              const char* help, bool required = false);
    // An option whose value is a number as the files write them; its text
    // may begin with "-" (-1e-3). With `decimal_comma` set by the time the
    // arguments are read, a decimal comma is taken as well as a point.
    void number(const char* long_name, const char* metavar, double* target, bool* given, const char* help,
                bool required = false);
    // Two options (long names) that may not both be given.
    void exclusive(const char* first, const char* second);
    // The flag that allows decimal commas in number options.
    void decimal_comma_flag(const bool* decimal_comma) { decimal_comma_ = decimal_comma; }

    // Reads the arguments; false when --help was asked for and the help has
    // been printed. Failure with the mistake otherwise.
    bool parse(const std::vector<std::string>& arguments);

    std::string help() const;

private:
    enum class Kind { flag, text, number };
    struct Option {
        std::string short_name;
        std::string long_name;
        std::string metavar;
        Kind kind = Kind::flag;
        bool* flag_target = nullptr;
        std::string* text_target = nullptr;
        double* number_target = nullptr;
        bool* given = nullptr;
        std::string help;
        bool required = false;
        std::string value_text;  // of a number, read once all arguments are in
    };
    struct Positional {
        std::string metavar;
        std::string* target;
        std::string help;
        bool required;
    };
    Option& add(Kind kind, const char* short_name, const char* long_name, const char* metavar, const char* help,
                bool required);
    Option* find_long(const std::string& name);
    static std::string display_name(const Option& option);
    void take(Option& option, const std::string& value, std::vector<std::string>& seen) const;

    std::string usage_name_;
    std::string description_;
    std::vector<Option> options_;
    std::vector<Positional> positionals_;
    std::vector<std::pair<std::string, std::string>> exclusive_;
    const bool* decimal_comma_ = nullptr;
};

}  // namespace tovrak3_cli

#endif
