// The library file's identification text: "Встроенный" (built-in) in the
// Windows-1251 code page, "CRC32=" and eight upper-case hexadecimal digits.
// The build links it with "00000000"; its last step writes the CRC-32 of the
// finished file there (tools/crc_stamp.py). No code reads it: `used` and
// external linkage keep it in the file all the same, and the library's
// export list keeps it out of the symbol table.
namespace tovrak3 {

extern const char identificationText[25];
[[gnu::used]] extern const char identificationText[25] =
    "\xC2\xF1\xF2\xF0\xEE\xE5\xED\xED\xFB\xE9"  // split: a hex escape would swallow the "C"
    "CRC32="
    "00000000";

}  // namespace tovrak3
