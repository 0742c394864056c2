// The tovrak3_math library as a host sees it: a file loaded through the
// platform's loader (dlopen, LoadLibrary), its four functions looked up by
// their plain names, and the path of the file that judges.
#ifndef TOVRAK3_CLI_LIBRARY_LOADER_H
#define TOVRAK3_CLI_LIBRARY_LOADER_H

#include <stdexcept>
#include <string>
#include <vector>

#include "tovrak3_math.h"

namespace tovrak3_cli {

// The exports' signatures, from the public header. The program never links
// the library: decltype names the types without referring to the functions.
using TranslateFunction = decltype(&tovrak3Math_translateResults);
using TranslateFloatFunction = decltype(&tovrak3Math_translateResultsFloat);
using CheckAbsFunction = decltype(&tovrak3Math_povCheckValueAbs);
using CheckProcFunction = decltype(&tovrak3Math_povCheckValueProc);

// Why no library could be loaded: one line naming each file tried and the
// loader's reason, without a line break.
class LibraryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A loaded library file; unloaded when the last owner goes. Move-only.
class Library {
public:
    // Loads the file a user names and finds the four functions; LibraryError
    // when it cannot. A path that names an existing file is loaded by its
    // absolute path (Windows' loader takes no relative one), also a name
    // without a folder: then the file in the current folder. Any other name
    // without a folder is looked up on the system's library path.
    static Library open(const std::string& path);

    // Loads a name without a folder from the system's library path only,
    // never from the current folder.
    static Library open_from_system_path(const std::string& name);

    Library(Library&& other) noexcept;
    Library& operator=(Library&& other) noexcept;
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    ~Library();

    // The path it was loaded from, as given to open().
    const std::string& path() const { return path_; }

    TranslateFunction translateResults = nullptr;
    TranslateFloatFunction translateResultsFloat = nullptr;
    CheckAbsFunction povCheckValueAbs = nullptr;
    CheckProcFunction povCheckValueProc = nullptr;

private:
    Library() = default;
    // Loads `target` (what the loader gets) as the library `path` names.
    static Library load_as(const std::string& path, const std::string& target);
    void* handle_ = nullptr;
    std::string path_;
};

// The environment variable that names the library file; when it is set,
// nothing else is tried.
constexpr const char* kLibraryVariable = "TOVRAK3_MATH_LIBRARY";

// The places tried without the variable, in order: the package's own
// library (bin/../lib/ of this program, then beside it: Windows' layout and
// the wheel's), then the library of the build tree the program was built in,
// then the bare file names for the system's library path.
std::vector<std::string> default_library_candidates();

// The library the program uses: the file TOVRAK3_MATH_LIBRARY names, else
// the first of default_library_candidates() that loads. LibraryError naming
// every file tried otherwise.
Library load_library();

// The folder of the running program's file, symbolic links resolved; empty
// when the system does not tell.
std::string program_folder();

// The running program's own file; empty where the system does not say.
std::string program_path();

}  // namespace tovrak3_cli

#endif
