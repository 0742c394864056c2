// The reader and writer of the shared case table's lines, which programs
// outside the tests use too: every kind of line read back as written, the
// version line, and lines that are not cases; and the whole table, which
// is refused cut short anywhere, with any byte changed, or lacking a kind.
#include "case_table.h"

#include <gtest/gtest.h>

#include <string>

#include "sha256.h"
#include "table_file.h"

namespace {

// Each line is parsed into a Case and formatted back, and the strings must be equal. So the format
// is the one spelling the parser accepts: lower-case hex of fixed width, and quoted texts that
// keep their leading spaces.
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
        // ASSERT ends the whole test on a failed parse, so format never runs on a Case the parser
        // did not fill.
        ASSERT_TRUE(case_table::parse(line, c));
        EXPECT_EQ(case_table::format(c), line);
    }
}

// The refusals cover a field one digit short, upper-case hex, a verdict other than 0 or 1, an
// unclosed quote, an unknown kind and an empty line. Only the false result is checked, not what c
// holds afterwards.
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

// A version line is exactly "# table-version: " followed by digits.
TEST(CaseTable, TheVersionLine) {
    int version = -1;
    EXPECT_EQ(case_table::versionLine(2), "# table-version: 2");
    EXPECT_TRUE(case_table::parseVersion("# table-version: 2", version));
    EXPECT_EQ(version, 2);
    EXPECT_TRUE(case_table::parseVersion("# table-version: 17", version));
    EXPECT_EQ(version, 17);
    // The version line is also a comment line, so readers that skip comments skip it too.
    EXPECT_TRUE(case_table::isComment("# table-version: 2"));
    // These lines are refused: an empty number, trailing junk, a missing space, another comment, a
    // missing "#" and a ten-digit number. Each leaves version at -1.
    for (const char* line : {"# table-version: ", "# table-version: 2a", "# table-version:2", "# tovrak3_math: cases",
                             "table-version: 2", "# table-version: 1234567890"}) {
        SCOPED_TRACE(line);
        version = -1;
        EXPECT_FALSE(case_table::parseVersion(line, version));
        EXPECT_EQ(version, -1);
    }
}

// A small table of every kind, as the generator writes one.
const std::string kContent =
    "# table-version: 7\n"
    "# a comment\n"
    "translate 3ff0000000000000 ffff 3fefff0000000000\n"
    "translateFloat 3dcccccd 3fff 3dccc667\n"
    "abs 3ff0000000000000 3ff0000000000000 0000000000000000 0 0000000000000000\n"
    "\n"
    "proc 4059000000000000 0000000000000000 3ff0000000000000 3ff8000000000000 0 \"   1.5\" \"    1.0\"\n"
    "proc 0000000000000000 3ff0000000000000 3fe0000000000000 3ff8000000000000 1 \"   1.5\" \"> -100.0\"\n";

// The reason a table is refused, or "" when it is read.
std::string refusal(const std::string& bytes) {
    try {
        case_table::read(bytes);
        return "";
    } catch (const case_table::TableError& error) {
        return (error.line() > 0 ? std::to_string(error.line()) + ": " : std::string()) + error.what();
    }
}

// withTrailer leaves the content byte for byte and appends the trailer. The trailer's first line
// gives counts per kind in a fixed order, here 1, 1, 1, 2.
TEST(WholeTable, TheTrailerNamesTheCountsAndTheDigest) {
    const std::string table = case_table::withTrailer(kContent);
    ASSERT_EQ(table.compare(0, kContent.size(), kContent), 0);
    const std::string trailer = table.substr(kContent.size());
    EXPECT_EQ(trailer.substr(0, trailer.find('\n')), "# cases: translate 1 translateFloat 1 abs 1 proc 2");
    const case_table::Table read = case_table::read(table);
    EXPECT_EQ(read.version, 7);
    EXPECT_EQ(read.counts, (std::array<long, 4>{1, 1, 1, 2}));
    ASSERT_EQ(read.cases.size(), 5u);
    EXPECT_EQ(read.cases[0].line, 3);
    EXPECT_EQ(read.cases[4].line, 8);
    EXPECT_EQ(case_table::format(read.cases[4].c),
              "proc 0000000000000000 3ff0000000000000 3fe0000000000000 "
              "3ff8000000000000 1 \"   1.5\" \"> -100.0\"");
}

TEST(WholeTable, CutShortAnywhereIsRefused) {
    const std::string table = case_table::withTrailer(kContent);
    // Every proper prefix is refused, the empty one included. The full length is left out of the
    // loop and checked on its own below.
    for (std::size_t length = 0; length < table.size(); ++length) {
        SCOPED_TRACE(length);
        EXPECT_NE(refusal(table.substr(0, length)), "");
    }
    EXPECT_EQ(refusal(table), "");
}

TEST(WholeTable, AnyOneByteChangedIsRefused) {
    const std::string table = case_table::withTrailer(kContent);
    for (std::size_t at = 0; at < table.size(); ++at) {
        // The flips are the lowest bit, the ASCII case bit and the top bit. Each is tried at every
        // position, the trailer's bytes included.
        for (const int flip : {0x01, 0x20, 0x80}) {
            std::string changed = table;
            changed[at] = static_cast<char>(changed[at] ^ flip);
            SCOPED_TRACE(std::to_string(at) + " ^ " + std::to_string(flip));
            EXPECT_NE(refusal(changed), "");
        }
    }
}

// withTrailer writes counts and digest that match whatever content it gets. These tables therefore
// pass the trailer's own checks and must be refused for their content.
TEST(WholeTable, TablesThatProveThemselvesButAreNotWholeAreRefused) {
    const struct {
        std::string content;
        std::string reason;
    } cases[] = {
        // Every case of a kind gone, the counts written for what is left.
        {"# table-version: 7\ntranslate 3ff0000000000000 ffff 3fefff0000000000\n"
         "translateFloat 3dcccccd 3fff 3dccc667\n"
         "abs 3ff0000000000000 3ff0000000000000 0000000000000000 0 0000000000000000\n",
         "holds no case of proc"},
        {"# a comment first\n" + kContent.substr(kContent.find('\n') + 1), "1: not the table's version line"},
        {kContent + "translate 3ff0000000000000 fff 3fefff0000000000\n", "9: not a case line"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        // Only the first reason.size() characters of the message are compared, so text after the
        // reason may vary.
        EXPECT_EQ(refusal(case_table::withTrailer(c.content)).substr(0, c.reason.size()), c.reason);
    }
}

// Count lines that are not the table's, under a digest that is: a table
// written by hand, or by another program.
TEST(WholeTable, CountsThatAreNotTheTablesAreRefused) {
    const auto digested = [](const std::string& lines) {
        return lines + "# sha256: " + sha256::hexDigest(lines.data(), lines.size()) + "\n";
    };
    const struct {
        std::string lines;
        std::string reason;
    } cases[] = {
        {kContent + "# cases: translate 1 translateFloat 1 abs 1 proc 3\n",
         "holds 2 cases of proc, its count line names 3"},
        {kContent + "# cases: translate 1 translateFloat 1 abs 1\n", "9: not a count line"},
        {kContent + "# cases: translate 1 translateFloat 1 abs 1 proc 2\n# after\n", "10: a line after the count line"},
        {kContent, "names no counts"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        EXPECT_EQ(refusal(digested(c.lines)).substr(0, c.reason.size()), c.reason);
    }
}

}  // namespace
