// Loading the library as any host does: through the platform's loader, by
// path, the functions by their plain names. Nothing else about the file is
// assumed; the file that loads is the file that judges.
#include "library_loader.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iterator>
#include <string_view>
#include <utility>

#include "file_system.h"
#include "library_image.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifndef TOVRAK3_CLI_LIBDIR
// The library folder's name beside the program's own folder, when the build does not set one.
#define TOVRAK3_CLI_LIBDIR "lib"
#endif

namespace tovrak3_cli {
namespace {

#if defined(_WIN32)
// The file names tried in each place, in order.
const char* const kFileNames[] = {"tovrak3_math.dll"};
constexpr char kSeparator = '\\';
constexpr const char* kSeparators = "\\/";

// A text of the system's as one line about `file`, for the caller to go on.
std::string one_line_reason(std::string text, const std::string& file) {
    // Inserts left in by a text made without its arguments: %1 stands for
    // the file, a later one for nothing this program knows.
    for (std::size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at)) {
        // Only a '%' followed by digits is an insert. A lone '%' is stepped over, "%1" becomes
        // `file`, and any other number becomes "?". For example, "%1 is not valid" with file x.dll
        // becomes "x.dll is not valid".
        std::size_t end = at + 1;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])) != 0) {
            ++end;
        }
        if (end == at + 1) {
            ++at;
            continue;
        }
        const std::string value = text.compare(at, end - at, "%1") == 0 ? file : std::string("?");
        text.replace(at, end - at, value);
        // Scanning resumes after the inserted text, so a '%' inside the file's name is never
        // treated as an insert.
        at += value.size();
    }
    std::replace_if(
        text.begin(), text.end(),
        [](char character) { return character == '\r' || character == '\n' || character == '\t'; }, ' ');
    // The caller's line goes on after it: no closing space nor full stop.
    while (!text.empty() && (text.back() == ' ' || text.back() == '.')) {
        text.pop_back();
    }
    return text;
}

// The system's text for the last error, as one line about `file`.
std::string last_error_text(const std::string& file) {
    DWORD code = GetLastError();
    wchar_t* buffer = nullptr;
    DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    // When the system has no text for the code, a bare number is used instead, such as "error
    // 126".
    std::string text = length > 0 ? narrow(buffer) : "error " + std::to_string(code);
    LocalFree(buffer);
    return one_line_reason(text, file);
}

bool is_file(const std::string& path) {
    DWORD attributes = GetFileAttributesW(wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

void* load(const std::string& path, std::string& reason) {
    // Only the system's folders and the file's own for what it needs: never
    // the current folder. A path with a folder is an absolute one here.
    HMODULE module = LoadLibraryExW(wide(path).c_str(), nullptr,
                                    path.find_first_of("\\/") == std::string::npos
                                        ? LOAD_LIBRARY_SEARCH_DEFAULT_DIRS
                                        : LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    if (module == nullptr) {
        reason = last_error_text(path);
    }
    return reinterpret_cast<void*>(module);
}

void* find(void* handle, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}

void unload(void* handle) { FreeLibrary(static_cast<HMODULE>(handle)); }

std::string loaded_file(void* handle, void* /*function*/) {
    // A path that fills the whole buffer may be truncated, so it is given up as empty.
    wchar_t buffer[32768];
    DWORD length = GetModuleFileNameW(static_cast<HMODULE>(handle), buffer, 32768);
    return length > 0 && length < 32768 ? narrow(buffer) : std::string();
}
#else
#if defined(__APPLE__)
const char* const kFileNames[] = {"libtovrak3_math.1.dylib", "libtovrak3_math.dylib"};
#else
const char* const kFileNames[] = {"libtovrak3_math.so.1", "libtovrak3_math.so"};
#endif
constexpr char kSeparator = '/';
constexpr const char* kSeparators = "/";

bool is_file(const std::string& path) {
    struct stat status {};
    // stat follows symbolic links, so a link to a regular file counts as a file and a directory
    // does not.
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

void* load(const std::string& path, std::string& reason) {
    // RTLD_NOW resolves every symbol while loading, so missing dependencies fail here instead of
    // at a later call. RTLD_LOCAL keeps the library's symbols from being used to resolve libraries
    // loaded later.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* error = dlerror();
        reason = error != nullptr ? error : "the loader gives no reason";
        // The loader's text often begins with the path itself.
        std::string lead = path + ": ";
        // Callers put the path before the reason themselves, so the loader's own copy of it is
        // removed.
        if (reason.compare(0, lead.size(), lead) == 0) {
            reason.erase(0, lead.size());
        }
    }
    return handle;
}

void* find(void* handle, const char* name) { return dlsym(handle, name); }

void unload(void* handle) { dlclose(handle); }

// dladdr on an exported function names the file the loader actually mapped, which can differ from
// a bare name given to dlopen.
std::string loaded_file(void* /*handle*/, void* function) {
    Dl_info info{};
    if (dladdr(function, &info) != 0 && info.dli_fname != nullptr) {
        return info.dli_fname;
    }
    return std::string();
}
#endif

// Both separators are checked on every platform, so a path like "a\b" counts as having a folder
// even where '\' is not a separator.
bool has_folder(const std::string& path) { return path.find_first_of("/\\") != std::string::npos; }

std::string folder_of(const std::string& path) {
    std::size_t cut = path.find_last_of(kSeparators);
    if (cut == std::string::npos) {
        return std::string();
    }
    // "/x" gives "/", "a/b/c" gives "a/b", and a name without a separator gives "".
    return cut == 0 ? path.substr(0, 1) : path.substr(0, cut);
}

}  // namespace

Library::Library(Library&& other) noexcept { *this = std::move(other); }

// The current handle is unloaded first. std::exchange leaves `other` empty, so its destructor does
// not unload the handle it handed over.
Library& Library::operator=(Library&& other) noexcept {
    if (this != &other) {
        if (handle_ != nullptr) {
            unload(handle_);
        }
        handle_ = std::exchange(other.handle_, nullptr);
        path_ = std::move(other.path_);
        translateResults = other.translateResults;
        translateResultsFloat = other.translateResultsFloat;
        povCheckValueAbs = other.povCheckValueAbs;
        povCheckValueProc = other.povCheckValueProc;
    }
    return *this;
}

Library::~Library() {
    if (handle_ != nullptr) {
        unload(handle_);
    }
}

// An existing file has its headers checked before it is loaded by absolute path. A missing path
// with a folder fails without calling the loader. A bare name that is not a file in the current
// folder goes to the loader's own search.
Library Library::open(const std::string& path) {
    if (is_file(path)) {
        std::string damage = image_damage(path);
        if (!damage.empty()) {
            throw LibraryError(path + ": " + damage);
        }
        return load_as(path, absolute_path(path));
    }
    if (has_folder(path)) {
        throw LibraryError(path + ": no such file");
    }
    return load_as(path, path);
}

Library Library::open_from_system_path(const std::string& name) { return load_as(name, name); }

Library Library::load_as(const std::string& path, const std::string& target) {
    std::string reason;
    void* handle = load(target, reason);
    if (handle == nullptr) {
        throw LibraryError(path + ": " + reason);
    }
    // The handle is owned by `library` before the lookups, so the throw for missing exports
    // unloads it through the destructor.
    Library library;
    library.handle_ = handle;
    library.path_ = path;
    struct Export {
        const char* name;
        void** slot;
    };
    // The order of `found` matches the casts below: index 2 is the function whose address names
    // the loaded file.
    void* found[4] = {};
    const Export exports[] = {{"tovrak3Math_translateResults", &found[0]},
                              {"tovrak3Math_translateResultsFloat", &found[1]},
                              {"tovrak3Math_povCheckValueAbs", &found[2]},
                              {"tovrak3Math_povCheckValueProc", &found[3]}};
    std::string missing;
    for (const Export& entry : exports) {
        *entry.slot = find(handle, entry.name);
        if (*entry.slot == nullptr) {
            // Every missing name is collected, so a single error lists them all, separated by ",
            // ".
            missing += (missing.empty() ? "" : ", ") + std::string(entry.name);
        }
    }
    if (!missing.empty()) {
        throw LibraryError(path + ": not tovrak3_math, lacks " + missing);
    }
    // Casting an object pointer to a function pointer: what dlsym's and
    // GetProcAddress's contracts are for.
    library.translateResults = reinterpret_cast<TranslateFunction>(found[0]);
    library.translateResultsFloat = reinterpret_cast<TranslateFloatFunction>(found[1]);
    library.povCheckValueAbs = reinterpret_cast<CheckAbsFunction>(found[2]);
    library.povCheckValueProc = reinterpret_cast<CheckProcFunction>(found[3]);
    if (!has_folder(path)) {
        // Found on the system's library path: name the file it came from.
        std::string file = loaded_file(handle, found[2]);
        if (!file.empty()) {
            library.path_ = file;
        }
    }
    return library;
}

std::string program_path() {
#if defined(_WIN32)
    wchar_t buffer[32768];
    DWORD length = GetModuleFileNameW(nullptr, buffer, 32768);
    if (length == 0 || length >= 32768) {
        return std::string();
    }
    return narrow(buffer);
#elif defined(__linux__)
    // readlink does not add a terminator. A result that fills the whole buffer may be truncated,
    // so it is treated as unknown.
    std::string buffer(4096, '\0');
    ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) {
        return std::string();
    }
    buffer.resize(static_cast<std::size_t>(length));
    return buffer;
#else
    return std::string();
#endif
}

std::string program_folder() {
    const std::string path = program_path();
    return path.empty() ? std::string() : folder_of(path);
}

std::vector<std::string> default_library_candidates() {
    std::vector<std::string> candidates;
    std::string folder = program_folder();
    if (!folder.empty()) {
        // For a program at /opt/p/bin/tool, the package is /opt/p. The places tried are
        // /opt/p/LIBDIR, then /opt/p/lib (dropped when LIBDIR is "lib"), then /opt/p/bin.
        std::string package = folder_of(folder);
        std::vector<std::string> library_folders;
        for (std::string_view libdir : {std::string_view(TOVRAK3_CLI_LIBDIR), std::string_view("lib")}) {
            std::string place = package + kSeparator + std::string(libdir);
            if (library_folders.empty() || library_folders.front() != place) {
                library_folders.push_back(place);
            }
        }
        library_folders.push_back(folder);
        for (const std::string& place : library_folders) {
            std::transform(std::begin(kFileNames), std::end(kFileNames), std::back_inserter(candidates),
                           [&place](const char* name) { return place + kSeparator + name; });
        }
    }
    // The bare names come last and go only through the system's library path.
    candidates.insert(candidates.end(), std::begin(kFileNames), std::end(kFileNames));
    return candidates;
}

Library load_library() {
    const char* chosen = std::getenv(kLibraryVariable);
    // A variable that is set but empty counts as unset.
    if (chosen != nullptr && *chosen != '\0') {
        try {
            return Library::open(chosen);
        } catch (const LibraryError& error) {
            throw LibraryError(std::string("cannot load the tovrak3_math library named by ") + kLibraryVariable + ": " +
                               error.what());
        }
    }
    std::string tried;
    for (const std::string& candidate : default_library_candidates()) {
        try {
            // Candidates with a folder get the header check through open. Bare names never use the
            // current folder.
            return has_folder(candidate) ? Library::open(candidate) : Library::open_from_system_path(candidate);
        } catch (const LibraryError& error) {
            // Each failure's line is kept, joined with "; ", so the final error names every file
            // tried.
            tried += (tried.empty() ? "" : "; ") + std::string(error.what());
        }
    }
    throw LibraryError("cannot load the tovrak3_math library; tried " + tried + "; set " + kLibraryVariable +
                       " to the library file");
}

}  // namespace tovrak3_cli
