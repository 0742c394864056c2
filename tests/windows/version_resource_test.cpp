// Reads the DLL's version resource as Windows Explorer does, with
// GetFileVersionInfo and VerQueryValue, and checks every field and string.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Resolved relative to the working directory and then the usual DLL search path, so the default
// run finds the DLL beside the program when started from its folder.
constexpr const char* kDllName = "tovrak3_math.dll";

struct ExpectedString {
    const char* key;
    const char* value;
};

constexpr ExpectedString kStrings[] = {
    {"CompanyName", "tovrak3 project"},
    {"FileDescription", "tovrak3_math"},
    {"FileVersion", "1.0"},
    {"InternalName", "tovrak3_math"},
    {"LegalCopyright", "Copyright (C) The tovrak3_math developers"},
    {"OriginalFilename", "tovrak3_math.dll"},
    {"ProductName", "tovrak3 project tovrak3_math"},
    {"ProductVersion", "1.0"},
};

// Counts mismatches across one checkFile call; main resets it before each named file so one file's
// failures do not fail the next.
int failures = 0;

// Prints both values in hex, which suits the packed version words and flag masks compared here.
void expectEqual(const char* what, unsigned long have, unsigned long want) {
    if (have != want) {
        std::printf("FAIL: %s is 0x%lx, want 0x%lx\n", what, have, want);
        ++failures;
    }
}

// Checks one file's version resource; 0 when every field is as it should be.
int checkFile(const char* file) {
    std::printf("%s\n", file);
    DWORD handle = 0;
    // The handle is only an out parameter of this call and is not passed on; GetFileVersionInfoA
    // gets 0 instead.
    const DWORD size = GetFileVersionInfoSizeA(file, &handle);
    if (size == 0) {
        std::fprintf(stderr, "version_resource_test: %s: no version resource (error %lu)\n", file, GetLastError());
        return 1;
    }
    std::vector<char> info(size);
    if (!GetFileVersionInfoA(file, 0, size, info.data())) {
        std::fprintf(stderr, "version_resource_test: %s: cannot read the version resource (error %lu)\n", file,
                     GetLastError());
        return 1;
    }

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The length check rejects a root block shorter than VS_FIXEDFILEINFO before any field is
    // read.
    if (!VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length) || length < sizeof *fixed) {
        std::printf("FAIL: no fixed file information\n");
        return 1;
    }
    expectEqual("signature", fixed->dwSignature, 0xFEEF04BD);
    // The high word holds the major number and the low word the minor, so 0x00010000 is 1.0,
    // matching the FileVersion string.
    expectEqual("file version (high)", fixed->dwFileVersionMS, 0x00010000);
    expectEqual("file version (low)", fixed->dwFileVersionLS, 0);
    expectEqual("product version (high)", fixed->dwProductVersionMS, 0x00010000);
    expectEqual("product version (low)", fixed->dwProductVersionLS, 0);
    // Only flags the mask declares as valid are compared, so set bits outside the mask are
    // ignored.
    expectEqual("file flags", fixed->dwFileFlags & fixed->dwFileFlagsMask, 0);
    expectEqual("file OS", fixed->dwFileOS, VOS_NT_WINDOWS32);
    expectEqual("file type", fixed->dwFileType, VFT_DLL);
    expectEqual("file subtype", fixed->dwFileSubtype, VFT2_UNKNOWN);

    // Exactly one translation: U.S. English, Unicode (code page 1200).
    WORD* translation = nullptr;
    if (!VerQueryValueA(info.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length)) {
        std::printf("FAIL: no translation entry\n");
        return 1;
    }
    // Four bytes is one language and code page pair of two WORDs; a second translation would make
    // it 8.
    expectEqual("translation bytes", length, 4);
    expectEqual("translation language", translation[0], 0x0409);
    expectEqual("translation code page", translation[1], 1200);

    for (const ExpectedString& expected : kStrings) {
        char query[96];
        // The block name is the translation in hex, language 0409 followed by code page 1200,
        // which is 04b0.
        std::snprintf(query, sizeof query, "\\StringFileInfo\\040904b0\\%s", expected.key);
        char* value = nullptr;
        if (!VerQueryValueA(info.data(), query, reinterpret_cast<void**>(&value), &length)) {
            std::printf("FAIL: %s is missing\n", expected.key);
            ++failures;
        } else if (std::strcmp(value, expected.value) != 0) {
            std::printf("FAIL: %s is \"%s\", want \"%s\"\n", expected.key, value, expected.value);
            ++failures;
        } else {
            std::printf("  %s: \"%s\"\n", expected.key, value);
        }
    }
    // Failures that return early do not touch the counter; they return 1 directly.
    return failures == 0 ? 0 : 1;
}

}  // namespace

// Every file named (by default the DLL beside the program) in one process:
// under 32-bit wine on an emulator each start of a program costs seconds.
int main(int argc, char** argv) {
    int status = 0;
    if (argc == 1) {
        return checkFile(kDllName);
    }
    for (int index = 1; index < argc; ++index) {
        failures = 0;
        // Once any file fails, status stays 1 while the remaining files are still checked.
        status = checkFile(argv[index]) != 0 ? 1 : status;
    }
    return status;
}
