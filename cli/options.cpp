/*
 * Reads a command's arguments into caller-owned variables registered beforehand, and writes
 * argparse-style help. parse makes one pass over the arguments. Plain words are collected for the
 * positionals. Long options are found by exact name or unique prefix, short options by their first
 * two characters. Each match goes through take, which enforces exclusive pairs and stores the
 * value. Number options only keep their text during the pass and are converted after it, and
 * missing required arguments are reported before unrecognized ones, each as one Failure.
 */
#include "options.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "failure.h"
#include "number_field.h"

namespace tovrak3_cli {
namespace {

// "-5" and "-.5" are words in a positional's place, not options.
bool looks_negative(const std::string& argument) {
    // A dash counts only when followed by a digit, or by a point and then a digit, so "-." and
    // "-.x" stay options while "-5" and "-.5" do not.
    return argument.size() > 1 && argument[0] == '-' &&
           ((argument[1] >= '0' && argument[1] <= '9') ||
            (argument[1] == '.' && argument.size() > 2 && argument[2] >= '0' && argument[2] <= '9'));
}

// The separator goes only between words: {"a", "b"} with ", " gives "a, b", and no words give an
// empty text.
std::string joined(const std::vector<std::string>& words, const char* separator) {
    std::string text;
    for (const std::string& word : words) {
        text += (text.empty() ? "" : separator) + word;
    }
    return text;
}

}  // namespace

CommandLine::CommandLine(std::string usage_name, std::string description)
    : usage_name_(std::move(usage_name)), description_(std::move(description)) {}

// Positionals are filled in the order they are registered; only the pointer is kept, so `target`
// must outlive parse.
void CommandLine::positional(const char* metavar, std::string* target, const char* help, bool required) {
    positionals_.push_back({metavar, target, help, required});
}

// Returns a reference into options_ that the next add may invalidate by reallocating, so callers
// set their target at once. A null short name becomes empty, which display_name, help and the
// short-option search all treat as no short name.
CommandLine::Option& CommandLine::add(Kind kind, const char* short_name, const char* long_name, const char* metavar,
                                      const char* help, bool required) {
    options_.emplace_back();
    Option& option = options_.back();
    option.kind = kind;
    option.short_name = short_name != nullptr ? short_name : "";
    option.long_name = long_name;
    option.metavar = metavar;
    option.help = help;
    option.required = required;
    return option;
}

// A flag has no metavar and is never required.
void CommandLine::flag(const char* short_name, const char* long_name, bool* target, const char* help) {
    add(Kind::flag, short_name, long_name, "", help, false).flag_target = target;
}

void CommandLine::text(const char* short_name, const char* long_name, const char* metavar, std::string* target,
                       bool* given, const char* help, bool required) {
    Option& option = add(Kind::text, short_name, long_name, metavar, help, required);
    option.text_target = target;
    option.given = given;
}

// Number options get no short name, so they can only be given in long form.
void CommandLine::number(const char* long_name, const char* metavar, double* target, bool* given, const char* help,
                         bool required) {
    Option& option = add(Kind::number, nullptr, long_name, metavar, help, required);
    option.number_target = target;
    option.given = given;
}

// Both names are compared with long_name in take, so they must be the full long names, dashes
// included.
void CommandLine::exclusive(const char* first, const char* second) { exclusive_.emplace_back(first, second); }

// Gives "SHORT/LONG" when there is a short name, otherwise the long name alone; used in every
// error message.
std::string CommandLine::display_name(const Option& option) {
    return option.short_name.empty() ? option.long_name : option.short_name + "/" + option.long_name;
}

// An exact name wins at once, even when it is also a prefix of other names; otherwise one prefix
// match is taken, several are an error and none gives null. With --check and --checksum, "--check"
// picks the first and "--che" is ambiguous.
CommandLine::Option* CommandLine::find_long(const std::string& name) {
    std::vector<Option*> matches;
    for (Option& option : options_) {
        if (option.long_name == name) {
            return &option;
        }
        if (option.long_name.compare(0, name.size(), name) == 0) {
            matches.push_back(&option);
        }
    }
    if (matches.size() > 1) {
        std::vector<std::string> names;
        std::transform(matches.begin(), matches.end(), std::back_inserter(names),
                       [](const Option* option) { return option->long_name; });
        throw Failure("ambiguous option: " + name + " could match " + joined(names, ", "));
    }
    return matches.empty() ? nullptr : matches.front();
}

// The partner check runs before this option is added to `seen`, so the later of the two on the
// line is the one named in the message. Repeating one option is allowed and its last value wins; a
// number keeps only its text here.
void CommandLine::take(Option& option, const std::string& value, std::vector<std::string>& seen) const {
    for (const auto& pair : exclusive_) {
        const std::string* other = nullptr;
        if (option.long_name == pair.first) {
            other = &pair.second;
        } else if (option.long_name == pair.second) {
            other = &pair.first;
        }
        if (other != nullptr && std::find(seen.begin(), seen.end(), *other) != seen.end()) {
            throw Failure("argument " + display_name(option) + ": not allowed with argument " + *other);
        }
    }
    seen.push_back(option.long_name);
    if (option.given != nullptr) {
        *option.given = true;
    }
    switch (option.kind) {
        case Kind::flag:
            *option.flag_target = true;
            break;
        case Kind::text:
            *option.text_target = value;
            break;
        case Kind::number:
            option.value_text = value;
            break;
    }
}

// Targets are set as each option is taken, so when a later argument throws, earlier targets may
// already hold new values.
bool CommandLine::parse(const std::vector<std::string>& arguments) {
    std::vector<std::string> words;
    std::vector<std::string> unrecognized;
    std::vector<std::string> seen;
    bool options_end = false;
    for (std::size_t at = 0; at < arguments.size(); ++at) {
        const std::string& argument = arguments[at];
        // A lone "-", an empty argument, anything not starting with '-', a negative number and
        // everything after "--" are words for the positionals, in order.
        if (options_end || argument == "-" || argument.empty() || argument[0] != '-' || looks_negative(argument)) {
            words.push_back(argument);
            continue;
        }
        // "--" itself is dropped and switches every later argument to a word.
        if (argument == "--") {
            options_end = true;
            continue;
        }
        Option* option = nullptr;
        std::string inline_value;
        bool has_inline = false;
        if (argument.compare(0, 2, "--") == 0) {
            // The split is at the first '=', so "--name=a=b" gives the value "a=b".
            std::size_t equals = argument.find('=');
            std::string name = argument.substr(0, equals);
            if (equals != std::string::npos) {
                inline_value = argument.substr(equals + 1);
                has_inline = true;
            }
            option = find_long(name);
            // "--help" and any prefix of it longer than "--" (such as "--he") print help, but only
            // when no registered option matched the name first; an ambiguous prefix has already
            // thrown in find_long.
            if (option == nullptr && name.size() > 2 && std::string("--help").compare(0, name.size(), name) == 0) {
                (void)std::fputs(help().c_str(), stdout);
                return false;
            }
        } else {
            // A short option is its first two characters, and the rest, after an optional '=', is
            // its value: "-oFILE" and "-o=FILE" both give FILE. Flags cannot be bundled: "-vq" for
            // flag -v has the explicit value "q" and fails.
            std::string name = argument.substr(0, 2);
            if (name == "-h") {
                (void)std::fputs(help().c_str(), stdout);
                return false;
            }
            auto found = std::find_if(options_.begin(), options_.end(),
                                      [&name](const Option& candidate) { return candidate.short_name == name; });
            option = found != options_.end() ? &*found : nullptr;
            if (option != nullptr && argument.size() > 2) {
                inline_value = argument.substr(argument[2] == '=' ? 3 : 2);
                has_inline = true;
            }
        }
        // An unknown option is not yet an error: it is gathered with surplus words and reported
        // after the required arguments are checked.
        if (option == nullptr) {
            unrecognized.push_back(argument);
            continue;
        }
        if (option->kind == Kind::flag) {
            if (has_inline) {
                throw Failure("argument " + display_name(*option) + ": ignored explicit argument '" + inline_value +
                              "'");
            }
            take(*option, "", seen);
            continue;
        }
        if (!has_inline) {
            // A number may begin with "-"; any other value may not, unless
            // it is "-" itself (stdout, stdin).
            bool next_is_value =
                at + 1 < arguments.size() &&
                (option->kind == Kind::number || arguments[at + 1] == "-" || arguments[at + 1].empty() ||
                 arguments[at + 1][0] != '-' || looks_negative(arguments[at + 1]));
            // A number option takes the next argument whatever it starts with, even "--x"; an
            // option at the end of the line has no value and fails.
            if (!next_is_value) {
                throw Failure("argument " + display_name(*option) + ": expected one argument");
            }
            inline_value = arguments[++at];
        }
        take(*option, inline_value, seen);
    }
    std::vector<std::string> missing;
    std::size_t word = 0;
    // An optional positional without a word keeps its target as it was, and words beyond the last
    // positional become unrecognized arguments.
    for (const Positional& place : positionals_) {
        if (word < words.size()) {
            *place.target = words[word++];
        } else if (place.required) {
            missing.push_back(place.metavar);
        }
    }
    for (; word < words.size(); ++word) {
        unrecognized.push_back(words[word]);
    }
    // Number texts are converted only after all arguments are taken, so the decimal-comma flag
    // counts wherever it stands. The point is tried first and the comma only if that fails with
    // the flag on, so "1.5" reads the same either way; read_number returns null on success,
    // otherwise the phrase that ends the message.
    for (Option& option : options_) {
        if (option.kind != Kind::number || option.given == nullptr || !*option.given) {
            continue;
        }
        double& value = *option.number_target;
        const char* problem = read_number(option.value_text, '.', value);
        if (problem != nullptr && decimal_comma_ != nullptr && *decimal_comma_) {
            problem = read_number(option.value_text, ',', value);
        }
        if (problem != nullptr) {
            throw Failure("argument " + display_name(option) + ": " + quoted(option.value_text) + " " + problem);
        }
    }
    // Missing options follow missing positionals in the same message, and this check precedes the
    // one for unrecognized arguments.
    for (const Option& option : options_) {
        if (option.required && (option.given == nullptr || !*option.given)) {
            missing.push_back(display_name(option));
        }
    }
    if (!missing.empty()) {
        throw Failure("the following arguments are required: " + joined(missing, ", "));
    }
    if (!unrecognized.empty()) {
        throw Failure("unrecognized arguments: " + joined(unrecognized, " "));
    }
    return true;
}

std::string CommandLine::help() const {
    // The usage, wrapped under the command's name as argparse wraps it.
    std::vector<std::string> parts;
    // Positionals come first in the usage, then options in registration order; -h does not appear
    // there.
    std::transform(positionals_.begin(), positionals_.end(), std::back_inserter(parts),
                   [](const Positional& place) { return place.required ? place.metavar : "[" + place.metavar + "]"; });
    for (const Option& option : options_) {
        std::string name = option.short_name.empty() ? option.long_name : option.short_name;
        std::string shown = option.kind == Kind::flag ? name : name + " " + option.metavar;
        parts.push_back(option.required ? shown : "[" + shown + "]");
    }
    std::string usage = "usage: " + usage_name_;
    // Lines are kept to at most 100 characters, and continuation lines align under the first part.
    // With usage_name "tool", "usage: tool" is 11 characters and indent is 12, so a new line
    // starts with 11 spaces and its part follows one more. line_start is set to the position after
    // the newline, so usage.size() - line_start counts those spaces.
    std::size_t indent = usage.size() + 1;
    std::size_t line_start = 0;
    for (const std::string& part : parts) {
        if (usage.size() - line_start + 1 + part.size() > 100) {
            usage += "\n" + std::string(indent - 1, ' ');
            line_start = usage.size() - indent + 1;
        }
        usage += " " + part;
    }
    std::string help_text = usage + "\n\n" + description_ + "\n";
    // The left column is padded to 30 characters; a left part reaching 30 or more ends its line,
    // and the help follows on the next line at column 30.
    auto line = [&help_text](const std::string& left, const std::string& help) {
        std::string entry = "  " + left;
        if (entry.size() < 30) {
            entry.append(30 - entry.size(), ' ');
        } else {
            entry += "\n" + std::string(30, ' ');
        }
        help_text += entry + help + "\n";
    };
    if (!positionals_.empty()) {
        help_text += "\npositional arguments:\n";
        for (const Positional& place : positionals_) {
            line(place.metavar, place.help);
        }
    }
    help_text += "\noptions:\n";
    // -h, --help is always listed first among the options, since parse handles it before any
    // registered option.
    line("-h, --help", "show this help message and exit");
    for (const Option& option : options_) {
        std::string left = option.short_name.empty() ? "" : option.short_name + ", ";
        left += option.long_name;
        if (option.kind != Kind::flag) {
            left += " " + option.metavar;
        }
        line(left, option.help);
    }
    return help_text;
}

}  // namespace tovrak3_cli
