// The case table this source releases: its version and the SHA-256 of the
// whole file. The program reports whether the table it ran is this one.
// Any change of the table's cases or comments raises the version (the table's
// first line), which changes the digest; the table's check says so when the
// two here are not the generated table's.
#ifndef TOVRAK3_MATH_RELEASED_TABLE_H
#define TOVRAK3_MATH_RELEASED_TABLE_H

namespace case_table {

constexpr int kReleasedVersion = 3;
constexpr const char* kReleasedSha256 = "9ade7352c2d757f71ab153f98c2e5b0e3727e9622dfc6f813a66d14e0f513624";

}  // namespace case_table

#endif
