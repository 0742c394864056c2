/*
 * Puts the file operations the program needs behind one set of functions, with a Windows branch
 * built on the C runtime and Win32 and a POSIX branch built on system calls. Paths travel as
 * narrow strings, and on Windows each call first converts them with wide(). FileStatus and its
 * FileIdentity let callers tell whether two names or descriptors reach the same file. The
 * temporary, mode, owner, sync and rename functions support writing a new file beside an old one
 * and then renaming it over the old one.
 */
#include "file_system.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace tovrak3_cli {

std::string error_text(int error) {
    const char* text = std::strerror(error);
    // When no text comes back, the number is shown instead, e.g. "error 5".
    return text != nullptr ? text : "error " + std::to_string(error);
}

std::string absolute_path(const std::string& path) {
#if defined(_WIN32)
    char* full = _fullpath(nullptr, path.c_str(), 0);
#else
    char* full = realpath(path.c_str(), nullptr);
#endif
    // When resolution fails, for example for a POSIX path that does not exist yet, the path is
    // returned as given.
    if (full == nullptr) {
        return path;
    }
    std::string result = full;
    // Given no buffer, both realpath and _fullpath allocate the result with malloc, so free
    // releases it.
    std::free(full);
    return result;
}

std::string folder_of_path(const std::string& path) {
#if defined(_WIN32)
    std::size_t cut = path.find_last_of("/\\");
#else
    std::size_t cut = path.find_last_of('/');
#endif
    if (cut == std::string::npos) {
        return ".";
    }
    // A cut at index 0 keeps the root: /data gives /, a/b gives a, and a bare name gives the
    // current folder.
    return cut == 0 ? path.substr(0, 1) : path.substr(0, cut);
}

std::string base_name(const std::string& path) {
#if defined(_WIN32)
    std::size_t cut = path.find_last_of("/\\");
#else
    std::size_t cut = path.find_last_of('/');
#endif
    // a/b gives b, and a path without a separator is returned whole.
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool write_all(int descriptor, const char* data, std::size_t size) {
    while (size > 0) {
        // At most 1 GiB goes to each call, so the count fits the unsigned that _write takes and
        // the int it returns.
        std::size_t piece = size < (std::size_t{1} << 30) ? size : (std::size_t{1} << 30);
#if defined(_WIN32)
        int written = _write(descriptor, data, static_cast<unsigned>(piece));
#else
        ssize_t written = ::write(descriptor, data, piece);
#endif
        if (written < 0) {
            // An interrupted call retries the same piece. A partial write advances data and loops
            // for the rest.
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

long long read_some(int descriptor, char* buffer, std::size_t size) {
    for (;;) {
#if defined(_WIN32)
        // The same 1 GiB cap keeps the count within what _read takes. The result is the byte
        // count, 0 at end of file, or negative with errno set.
        int got = _read(descriptor, buffer, static_cast<unsigned>(size < (1u << 30) ? size : (1u << 30)));
#else
        ssize_t got = ::read(descriptor, buffer, size);
#endif
        if (got < 0 && errno == EINTR) {
            continue;
        }
        return got;
    }
}

#if defined(_WIN32)

std::wstring wide(const std::string& text) {
    // The first call asks for the length in wide characters including the terminating null, and
    // the second fills the buffer. resize then drops that null.
    int size = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
    if (size <= 0) {
        // If conversion fails, each byte is widened as it stands, which keeps plain ASCII paths
        // intact.
        return std::wstring(text.begin(), text.end());
    }
    std::wstring result(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, result.data(), size);
    result.resize(static_cast<std::size_t>(size - 1));
    return result;
}

std::string narrow(const wchar_t* text) {
    int size = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0) {
        return std::string();
    }
    std::string result(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, -1, result.data(), size, nullptr, nullptr);
    result.resize(static_cast<std::size_t>(size - 1));
    return result;
}

namespace {

FileIdentity identity_of_handle(HANDLE handle) {
    FileIdentity identity;
    // A descriptor with no Win32 handle behind it gets an unknown identity, which the == of
    // FileIdentity never matches.
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr) {
        return identity;
    }
    BY_HANDLE_FILE_INFORMATION information;
    if (GetFileInformationByHandle(handle, &information)) {
        identity.device = information.dwVolumeSerialNumber;
        // The volume serial and the 64-bit file index together name one file.
        identity.file = (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow;
        identity.known = true;
        return identity;
    }
    // Wine refuses the above for a standard handle it made from a file, yet
    // tells the file's number this way (and a volume serial of 0).
    FILE_ID_INFO id{};
    if (GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id)) {
        std::uint64_t high = 0;
        // The 128-bit FileId is read as two 64-bit halves, and the low half becomes the file
        // number.
        std::memcpy(&identity.file, id.FileId.Identifier, sizeof identity.file);
        std::memcpy(&high, id.FileId.Identifier + sizeof identity.file, sizeof high);
        // A number beyond 64 bits (ReFS) is not the one the other call tells.
        identity.known = high == 0;
        identity.device = id.VolumeSerialNumber;
        // A serial of 0 marks the device as unknown, so == then matches on the file number alone.
        identity.device_known = id.VolumeSerialNumber != 0;
    }
    return identity;
}

// The kind, size and mode bits of what a stat call tells, its identity left to the caller.
FileStatus status_from(const struct _stati64& information) {
    FileStatus status;
    status.kind = (information.st_mode & _S_IFMT) == _S_IFREG   ? FileKind::regular
                  : (information.st_mode & _S_IFMT) == _S_IFDIR ? FileKind::folder
                                                                : FileKind::other;
    status.size = static_cast<std::uint64_t>(information.st_size);
    status.mode = information.st_mode & 0777;
    return status;
}

}  // namespace

FileStatus status_of(int descriptor) {
    struct _stati64 information {};
    if (_fstati64(descriptor, &information) != 0) {
        return FileStatus{};
    }
    FileStatus status = status_from(information);
    // Identity is looked up only for regular files. For a console or a pipe it stays unknown and
    // never equals another.
    if (status.kind == FileKind::regular) {
        status.identity = identity_of_handle(reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)));
    }
    return status;
}

FileStatus status_of(const std::string& path, int& error) {
    struct _stati64 information {};
    if (_wstati64(wide(path).c_str(), &information) != 0) {
        error = errno;
        return FileStatus{};
    }
    FileStatus status = status_from(information);
    if (status.kind == FileKind::regular) {
        // Access 0 with full sharing lets the handle open even while another process holds the
        // file open, since only its information is read.
        HANDLE handle = CreateFileW(wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        status.identity = identity_of_handle(handle);
        if (handle != INVALID_HANDLE_VALUE) {
            CloseHandle(handle);
        }
    }
    return status;
}

// On Windows the path is returned as given; links are not followed.
std::string resolve_links(const std::string& path) { return path; }

bool may_write(const std::string& path) {
    DWORD attributes = GetFileAttributesW(wide(path).c_str());
    // A path that cannot be looked up, such as one not created yet, counts as writable; only the
    // read-only attribute refuses.
    return attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) == 0;
}

// Windows keeps no umask, so 0 is returned and masks nothing.
unsigned current_umask() { return 0; }

int create_temporary(const std::string& folder, const std::string& prefix, std::string& path) {
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        char suffix[32];
        // The name mixes the tick count and process id with the attempt number. _O_EXCL fails on
        // an existing name, which moves on to the next of 100 attempts; any other error ends the
        // loop at once.
        std::snprintf(suffix, sizeof suffix, "%08lx%02x",
                      static_cast<unsigned long>(GetTickCount()) ^ static_cast<unsigned long>(GetCurrentProcessId()),
                      attempt);
        path = folder + "\\" + prefix + suffix;
        int descriptor = _wopen(wide(path).c_str(), _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
        if (descriptor >= 0 || errno != EEXIST) {
            return descriptor;
        }
    }
    return -1;
}

int create_anonymous_temporary() {
    wchar_t folder[MAX_PATH + 1];
    wchar_t name[MAX_PATH + 1];
    // With a unique value of 0, GetTempFileNameW creates an empty file to reserve the name. errno
    // is set by hand here because these Win32 calls do not set it.
    if (GetTempPathW(MAX_PATH + 1, folder) == 0 || GetTempFileNameW(folder, L"t3m", 0, name) == 0) {
        errno = EACCES;
        return -1;
    }
    HANDLE handle = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = EACCES;
        return -1;
    }
    // The descriptor takes over the handle, so closing the descriptor with close_file also closes
    // the handle and deletes the file.
    return _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
}

bool replace_file(const std::string& from, const std::string& to) {
    // MOVEFILE_WRITE_THROUGH makes the call return only after the move has been flushed to disk.
    // Every failure is reported as EACCES.
    if (MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return true;
    }
    errno = EACCES;
    return false;
}

// Mode and owner are left alone on Windows, and success is reported so callers go on.
bool set_mode(const std::string&, unsigned) { return true; }
void set_owner(const std::string&, unsigned, unsigned) {}

bool sync_file(int descriptor) { return _commit(descriptor) == 0; }

int open_for_reading(const std::string& path) { return _wopen(wide(path).c_str(), _O_RDONLY | _O_BINARY); }
int open_for_writing(const std::string& path) { return _wopen(wide(path).c_str(), _O_WRONLY | _O_BINARY); }

int standard_input() {
    // Binary mode stops the C runtime from translating line ends in data read or written.
    _setmode(0, _O_BINARY);
    return 0;
}
int standard_output() {
    _setmode(1, _O_BINARY);
    return 1;
}

bool seek_to(int descriptor, std::uint64_t offset) {
    return _lseeki64(descriptor, static_cast<long long>(offset), SEEK_SET) >= 0;
}
void close_file(int descriptor) { _close(descriptor); }
bool remove_file(const std::string& path) { return DeleteFileW(wide(path).c_str()) != 0; }

#else

namespace {

FileStatus status_from(const struct stat& information) {
    FileStatus status;
    status.kind = S_ISREG(information.st_mode) ? FileKind::regular
                  : S_ISDIR(information.st_mode) ? FileKind::folder
                                                 : FileKind::other;
    // POSIX always gives a device and an inode, so identity is known for every kind of file,
    // unlike on Windows.
    status.identity.device = static_cast<std::uint64_t>(information.st_dev);
    status.identity.file = static_cast<std::uint64_t>(information.st_ino);
    status.identity.known = true;
    status.size = static_cast<std::uint64_t>(information.st_size);
    // 07777 keeps the setuid, setgid and sticky bits along with the permissions, so set_mode can
    // restore them.
    status.mode = static_cast<unsigned>(information.st_mode & 07777);
    status.owner = static_cast<unsigned>(information.st_uid);
    status.group = static_cast<unsigned>(information.st_gid);
    return status;
}

}  // namespace

FileStatus status_of(int descriptor) {
    struct stat information {};
    if (fstat(descriptor, &information) != 0) {
        return FileStatus{};
    }
    return status_from(information);
}

FileStatus status_of(const std::string& path, int& error) {
    struct stat information {};
    if (stat(path.c_str(), &information) != 0) {
        error = errno;
        return FileStatus{};
    }
    return status_from(information);
}

std::string resolve_links(const std::string& path) {
    std::string current = path;
    // As many links as the kernel itself follows before it gives up.
    for (int hop = 0; hop < 40; ++hop) {
        struct stat information {};
        // The walk stops at the first path that is not a link or cannot be looked up, including a
        // target that does not exist yet. That path is the file a write would create.
        if (lstat(current.c_str(), &information) != 0 || !S_ISLNK(information.st_mode)) {
            break;
        }
        // A link's st_size is the length of its target, and where it reads 0 a size of 4095 is
        // used. One spare byte lets a filled buffer reveal truncation, which stops the walk.
        std::vector<char> target(static_cast<std::size_t>(information.st_size > 0 ? information.st_size : 4095) + 1);
        ssize_t length = readlink(current.c_str(), target.data(), target.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) {
            break;
        }
        std::string next(target.data(), static_cast<std::size_t>(length));
        // A relative target is read from the link's folder: a link /a/b pointing to c gives /a/c,
        // and a link /b gives /c.
        if (next[0] != '/') {
            std::string folder = folder_of_path(current);
            if (folder != "/") {
                folder += '/';
            }
            next.insert(0, folder);
        }
        current = next;
    }
    return current;
}

bool may_write(const std::string& path) { return access(path.c_str(), W_OK) == 0; }

unsigned current_umask() {
    // The umask can only be read by setting it, so it is set to 0 and put straight back.
    mode_t mask = umask(0);
    umask(mask);
    return static_cast<unsigned>(mask);
}

int create_temporary(const std::string& folder, const std::string& prefix, std::string& path) {
    // mkstemp replaces the six X characters with a unique suffix and creates the file exclusively
    // with mode 0600. The root folder is not followed by a second slash.
    std::string pattern = (folder == "/" ? folder : folder + "/") + prefix + "XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int descriptor = mkstemp(name.data());
    if (descriptor >= 0) {
        path.assign(name.data());
    }
    return descriptor;
}

int create_anonymous_temporary() {
    const char* folder = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp.
    std::string place = folder != nullptr && *folder != '\0' ? folder : "/tmp";
#if defined(O_TMPFILE)
    // O_TMPFILE makes an unnamed file that vanishes on close. Where it is refused, a named file is
    // created and unlinked at once, so only the open descriptor keeps it alive.
    int descriptor = open(place.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (descriptor >= 0) {
        return descriptor;
    }
#endif
    std::string path;
    int descriptor2 = create_temporary(place, "tovrak3-math.", path);
    if (descriptor2 >= 0) {
        unlink(path.c_str());
    }
    return descriptor2;
}

// rename replaces `to` in one step, provided both paths are on the same file system.
bool replace_file(const std::string& from, const std::string& to) { return rename(from.c_str(), to.c_str()) == 0; }

bool set_mode(const std::string& path, unsigned mode) { return chmod(path.c_str(), static_cast<mode_t>(mode)) == 0; }

void set_owner(const std::string& path, unsigned owner, unsigned group) {
    // chown is tried only when the owner or group differs from the process's effective ones, since
    // a new file already belongs to those.
    if (owner != static_cast<unsigned>(geteuid()) || group != static_cast<unsigned>(getegid())) {
        // As any editor that saves by renaming: without the right to give the
        // file away, the writer owns the new file.
        [[maybe_unused]] int ignored = chown(path.c_str(), static_cast<uid_t>(owner), static_cast<gid_t>(group));
    }
}

// EINVAL and EROFS mean the descriptor cannot be synced, such as a pipe or a read-only file
// system, and that counts as success.
bool sync_file(int descriptor) { return fsync(descriptor) == 0 || errno == EINVAL || errno == EROFS; }

// O_CLOEXEC keeps the descriptor out of any program that this process starts.
int open_for_reading(const std::string& path) { return open(path.c_str(), O_RDONLY | O_CLOEXEC); }
int open_for_writing(const std::string& path) { return open(path.c_str(), O_WRONLY | O_CLOEXEC); }
int standard_input() { return 0; }
int standard_output() { return 1; }

bool seek_to(int descriptor, std::uint64_t offset) {
    return lseek(descriptor, static_cast<off_t>(offset), SEEK_SET) >= 0;
}
void close_file(int descriptor) { close(descriptor); }
bool remove_file(const std::string& path) { return unlink(path.c_str()) == 0; }

#endif

}  // namespace tovrak3_cli
