// The reader and writer of the shared case table's lines, which programs
// outside the tests use too: every kind of line read back as written, the
// version line, and lines that are not cases.
#include "shared_cases/case_table.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CaseTable, EveryKindOfLineReadsBackAsWritten) {
    const char* lines[] = {
        "translate 3ff0000000000000 ffff 3fefff0000000000",
        "translateFloat 3dcccccd 3fff 3dccc667",
        "abs 3ff0000000000000 3ff0000000000000 0000000000000000 0 0000000000000000",
        "proc 4059000000000000 0000000000000000 3ff0000000000000 3ff8000000000000 0 \"   1.5\" \"    1.0\"",
        "proc 0000000000000000 3ff0000000000000 3fe0000000000000 3ff8000000000000 1 \"   1.5\" \"> -100.0\"",
    };
    for (const std::string line : lines) {
        SCOPED_TRACE(line);
        case_table::Case c;
        ASSERT_TRUE(case_table::parse(line, c));
        EXPECT_EQ(case_table::format(c), line);
    }
}

TEST(CaseTable, LinesThatAreNotCases) {
    const char* lines[] = {
        "translate 3ff0000000000000 ffff 3fefff000000000",                            // a digit short
        "translate 3FF0000000000000 ffff 3fefff0000000000",                           // upper-case digits
        "abs 3ff0000000000000 3ff0000000000000 0000000000000000 2 0000000000000000",  // verdict 2
        "proc 4059000000000000 0000000000000000 3ff0000000000000 3ff8000000000000 0 \"   1.5\" \"    1.0",
        "percent 4059000000000000",
        "",
    };
    for (const std::string line : lines) {
        SCOPED_TRACE(line);
        case_table::Case c;
        EXPECT_FALSE(case_table::parse(line, c));
    }
}

TEST(CaseTable, TheVersionLine) {
    int version = -1;
    EXPECT_EQ(case_table::versionLine(2), "# table-version: 2");
    EXPECT_TRUE(case_table::parseVersion("# table-version: 2", version));
    EXPECT_EQ(version, 2);
    EXPECT_TRUE(case_table::parseVersion("# table-version: 17", version));
    EXPECT_EQ(version, 17);
    EXPECT_TRUE(case_table::isComment("# table-version: 2"));
    for (const char* line : {"# table-version: ", "# table-version: 2a", "# table-version:2", "# tovrak3_math: cases",
                             "table-version: 2", "# table-version: 1234567890"}) {
        SCOPED_TRACE(line);
        version = -1;
        EXPECT_FALSE(case_table::parseVersion(line, version));
        EXPECT_EQ(version, -1);
    }
}

}  // namespace
