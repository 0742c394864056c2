// The few things the program asks of the file system, on POSIX and Windows.
#ifndef TOVRAK3_CLI_FILE_SYSTEM_H
#define TOVRAK3_CLI_FILE_SYSTEM_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace tovrak3_cli {

// Which file an open descriptor or a path is: two names of one file (a
// hard link, a symbolic link) have one identity. Where the system tells a
// file's number but not its device (wine, for a standard handle), the
// number alone decides: an output wrongly refused beats an input destroyed.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    bool known = false;
    bool device_known = true;
    bool operator==(const FileIdentity& other) const {
        return known && other.known && file == other.file &&
               (device == other.device || !device_known || !other.device_known);
    }
};

enum class FileKind { missing, regular, folder, other };

struct FileStatus {
    FileKind kind = FileKind::missing;
    FileIdentity identity;
    std::uint64_t size = 0;
    unsigned mode = 0;  // permission bits
    unsigned owner = 0;
    unsigned group = 0;
};

// The text of an errno value, as the system words it.
std::string error_text(int error);

// The status of an open descriptor; kind missing when it cannot be had.
FileStatus status_of(int descriptor);

// The status of the file a path names, through symbolic links; `error`
// set (kind missing) when there is none.
FileStatus status_of(const std::string& path, int& error);

// The path with every symbolic link at its end followed, also one to a file
// that is not there yet: the file a write to `path` reaches.
std::string resolve_links(const std::string& path);

// The path made absolute, with "." and ".." and (POSIX) symbolic links
// resolved; the path as given when that fails.
std::string absolute_path(const std::string& path);

#if defined(_WIN32)
// A path between the program's narrow texts (the ANSI code page) and the
// wide texts of Windows' file functions.
std::wstring wide(const std::string& text);
std::string narrow(const wchar_t* text);
#endif

// The folder part of a path ("." when it has none).
std::string folder_of_path(const std::string& path);
// The last part of a path.
std::string base_name(const std::string& path);

// Whether the mode bits and the system let this process write the file.
bool may_write(const std::string& path);

// The process's umask, without changing it for good.
unsigned current_umask();

// Creates a new empty file in `folder` named from `prefix`; its descriptor,
// and its path in `path`; -1 with errno set on failure.
int create_temporary(const std::string& folder, const std::string& prefix, std::string& path);

// A file that vanishes when closed, for results kept until the command ends.
int create_anonymous_temporary();

// Writes all of `data`; false with errno set on failure.
bool write_all(int descriptor, const char* data, std::size_t size);

// Renames `from` over `to`, replacing it in one step.
bool replace_file(const std::string& from, const std::string& to);

// Mode and owner of a file about to take another's place (owner only where
// the process may give it; failures there are ignored, as an editor ignores them).
bool set_mode(const std::string& path, unsigned mode);
void set_owner(const std::string& path, unsigned owner, unsigned group);

bool sync_file(int descriptor);

// Opens for reading (binary); -1 with errno set on failure.
int open_for_reading(const std::string& path);
// Opens an existing non-regular file (a device, a FIFO) for writing.
int open_for_writing(const std::string& path);
// stdin and stdout in binary mode.
int standard_input();
int standard_output();

long long read_some(int descriptor, char* buffer, std::size_t size);
bool seek_to(int descriptor, std::uint64_t offset);
void close_file(int descriptor);
bool remove_file(const std::string& path);

}  // namespace tovrak3_cli

#endif
