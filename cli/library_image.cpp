/*
 * Checks an ELF or PE library file's headers against the file's real size before the loader maps
 * it. image_damage reads the first six bytes and picks ELF or PE by their magic. Image reads
 * fixed-size pieces at file offsets, bounded by the size taken once when the file is opened. The
 * ELF check walks the program headers and then any section headers, and the PE check walks the
 * section table. Each one stops at the first table or region that does not lie inside the file. An
 * empty result means nothing was found, including for files that are neither ELF nor PE.
 */
#include "library_image.h"

#include <cerrno>
#include <cstdint>
#include <string_view>

#include "file_system.h"

namespace tovrak3_cli {
namespace {

// The bytes of an open file, read as the headers are needed.
class Image {
public:
    // The size is read once here; every later bounds check is against this value.
    explicit Image(int descriptor) : descriptor_(descriptor) { size_ = status_of(descriptor).size; }
    std::uint64_t size() const { return size_; }

    // `count` bytes from `offset`; false when the file ends before them.
    bool read(std::uint64_t offset, std::size_t count, unsigned char* out) const {
        // The bounds are checked before seeking, so a header offset past the end fails here
        // instead of reading short.
        if (!holds(offset, count) || !seek_to(descriptor_, offset)) {
            return false;
        }
        std::size_t got = 0;
        while (got < count) {
            long long part = read_some(descriptor_, reinterpret_cast<char*>(out) + got, count - got);
            // Both 0 (the file ends sooner than its recorded size) and an error count as a failed
            // read.
            if (part <= 0) {
                return false;
            }
            got += static_cast<std::size_t>(part);
        }
        return true;
    }
    // Whether [offset, offset + count) lies within the file, without overflow.
    bool holds(std::uint64_t offset, std::uint64_t count) const { return offset <= size_ && count <= size_ - offset; }

private:
    int descriptor_;
    std::uint64_t size_ = 0;
};

// An unsigned number of `width` bytes at `bytes`, in the file's byte order.
std::uint64_t number_at(const unsigned char* bytes, std::size_t width, bool big_endian) {
    std::uint64_t value = 0;
    for (std::size_t at = 0; at < width; ++at) {
        // For bytes 01 02 with width 2, big-endian gives 0x0102 and little-endian gives 0x0201.
        value = (value << 8) | bytes[big_endian ? at : width - 1 - at];
    }
    return value;
}

// `what` ("its segments need"): the bytes the headers say the file has.
std::string beyond(const char* what, std::uint64_t end, std::uint64_t size) {
    // An `end` of 0 marks a sum that overflowed, which is reported as needing "more" bytes.
    return "is cut short or damaged: " + std::to_string(size) + " bytes, but " + what + " " +
           (end == 0 ? std::string("more") : std::to_string(end));
}

// The ends of a table of `count` entries of `entry` bytes at `offset`.
bool table_fits(const Image& image, std::uint64_t offset, std::uint64_t count, std::uint64_t entry) {
    // The division test stops count * entry from overflowing. An entry size of 0 makes an empty
    // table, which only needs its offset inside the file.
    return entry == 0 || count <= image.size() / entry ? image.holds(offset, count * entry) : false;
}

std::string elf_damage(const Image& image, const unsigned char* ident) {
    // The ELF identification bytes: byte 4 is the class (1 means 32-bit, 2 means 64-bit) and byte
    // 5 is the byte order (1 means little-endian, 2 means big-endian).
    bool elf64 = ident[4] == 2;
    bool big_endian = ident[5] == 2;
    if ((ident[4] != 1 && ident[4] != 2) || (ident[5] != 1 && ident[5] != 2)) {
        return "is a damaged ELF file: unknown class or byte order";
    }
    unsigned char header[64];
    std::size_t header_size = elf64 ? 64 : 52;
    if (!image.read(0, header_size, header)) {
        return beyond("its ELF header needs", header_size, image.size());
    }
    // Picks the header field's offset and width for the file's class, since 32-bit and 64-bit ELF
    // headers lay the same fields out differently.
    auto field = [&](std::size_t offset32, std::size_t offset64, std::size_t width32, std::size_t width64) {
        return elf64 ? number_at(header + offset64, width64, big_endian)
                     : number_at(header + offset32, width32, big_endian);
    };
    std::uint64_t program_offset = field(0x1C, 0x20, 4, 8);
    std::uint64_t section_offset = field(0x20, 0x28, 4, 8);
    std::uint64_t program_entry = field(0x2A, 0x36, 2, 2);
    std::uint64_t program_count = field(0x2C, 0x38, 2, 2);
    std::uint64_t section_entry = field(0x2E, 0x3A, 2, 2);
    std::uint64_t section_count = field(0x30, 0x3C, 2, 2);
    if (!table_fits(image, program_offset, program_count, program_entry)) {
        return beyond("its program headers need", program_offset + program_count * program_entry, image.size());
    }
    std::size_t program_size = elf64 ? 56 : 32;
    unsigned char entry[64];
    for (std::uint64_t at = 0; at < program_count; ++at) {
        // An entry stride smaller than the fixed entry layout cannot hold one entry, so it is
        // reported before any read.
        if (program_entry < program_size || !image.read(program_offset + at * program_entry, program_size, entry)) {
            return "is a damaged ELF file: its program headers are too short";
        }
        std::uint64_t type = number_at(entry, 4, big_endian);
        std::uint64_t offset = elf64 ? number_at(entry + 8, 8, big_endian) : number_at(entry + 4, 4, big_endian);
        std::uint64_t size = elf64 ? number_at(entry + 0x20, 8, big_endian) : number_at(entry + 0x10, 4, big_endian);
        // Type 0 marks an unused entry, whose offset and size are ignored.
        if (type != 0 && !image.holds(offset, size)) {
            // If offset + size would overflow, 0 is passed on so that the message says "more".
            return beyond("its segments need", size <= UINT64_MAX - offset ? offset + size : 0, image.size());
        }
    }
    // A missing section table is not reported; the program headers have already been checked.
    if (section_offset == 0 || section_count == 0) {
        return std::string();
    }
    if (!table_fits(image, section_offset, section_count, section_entry)) {
        return beyond("its section headers need", section_offset + section_count * section_entry, image.size());
    }
    std::size_t section_size = elf64 ? 64 : 40;
    for (std::uint64_t at = 0; at < section_count; ++at) {
        if (section_entry < section_size || !image.read(section_offset + at * section_entry, section_size, entry)) {
            return "is a damaged ELF file: its section headers are too short";
        }
        constexpr std::uint64_t kNoBits = 8;  // a section that takes no room in the file
        std::uint64_t type = number_at(entry + 4, 4, big_endian);
        std::uint64_t offset = elf64 ? number_at(entry + 0x18, 8, big_endian) : number_at(entry + 0x10, 4, big_endian);
        std::uint64_t size = elf64 ? number_at(entry + 0x20, 8, big_endian) : number_at(entry + 0x14, 4, big_endian);
        // Unused sections and sections that take no file bytes are skipped.
        if (type != 0 && type != kNoBits && !image.holds(offset, size)) {
            return beyond("its sections need", size <= UINT64_MAX - offset ? offset + size : 0, image.size());
        }
    }
    return std::string();
}

std::string pe_damage(const Image& image) {
    unsigned char bytes[40];
    // The four bytes at 0x3C of the DOS header give the offset of the PE header.
    if (!image.read(0x3C, 4, bytes)) {
        return beyond("its DOS header needs", 0x40, image.size());
    }
    std::uint64_t pe_offset = number_at(bytes, 4, false);
    // Reads the four-byte signature plus the 20-byte file header.
    if (!image.read(pe_offset, 24, bytes)) {
        return beyond("its PE header needs", pe_offset + 24, image.size());
    }
    if (std::string_view(reinterpret_cast<const char*>(bytes), 4) != std::string_view("PE\0\0", 4)) {
        // Anything without the PE signature returns empty and is left to the loader.
        return std::string();  // a DOS program, or something else: the loader tells
    }
    // The file header holds the section count at offset 6 and the optional header's size at offset
    // 20; the 40-byte section entries follow the optional header.
    std::uint64_t section_count = number_at(bytes + 6, 2, false);
    std::uint64_t optional_size = number_at(bytes + 20, 2, false);
    std::uint64_t table = pe_offset + 24 + optional_size;
    if (!image.holds(table, section_count * 40)) {
        return beyond("its section headers need", table + section_count * 40, image.size());
    }
    for (std::uint64_t at = 0; at < section_count; ++at) {
        if (!image.read(table + at * 40, 40, bytes)) {
            return beyond("its section headers need", table + section_count * 40, image.size());
        }
        // In each section entry, the raw data size is at 16 and its file offset is at 20.
        std::uint64_t size = number_at(bytes + 16, 4, false);
        std::uint64_t offset = number_at(bytes + 20, 4, false);
        // Sections with no raw data take no file bytes and are skipped.
        if (size > 0 && !image.holds(offset, size)) {
            return beyond("its sections need", offset + size, image.size());
        }
    }
    return std::string();
}

}  // namespace

std::string image_damage(const std::string& path) {
    int descriptor = open_for_reading(path);
    if (descriptor < 0) {
        return "cannot be read: " + error_text(errno);
    }
    Image image(descriptor);
    unsigned char ident[6] = {};
    std::string damage;
    // A file shorter than six bytes gives no damage text and is left to the loader.
    if (image.read(0, sizeof ident, ident)) {
        if (ident[0] == 0x7F && ident[1] == 'E' && ident[2] == 'L' && ident[3] == 'F') {
            damage = elf_damage(image, ident);
        } else if (ident[0] == 'M' && ident[1] == 'Z') {
            damage = pe_damage(image);
        }
    }
    close_file(descriptor);
    return damage;
}

}  // namespace tovrak3_cli
