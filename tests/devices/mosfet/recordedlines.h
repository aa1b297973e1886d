// A value table's lines against the file its recording program wrote: the counts, and the first
// lines that differ, shown beside what was recorded.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace mostest {

inline void expect_recorded_lines(const std::vector<std::string> &lines, const std::string &path,
                                  const char *recorder)
{
    std::FILE *f = std::fopen(path.c_str(), "r");
    ASSERT_NE(f, nullptr) << "run " << recorder << " to write " << path;
    std::vector<std::string> recorded;
    std::string line;
    for (int c; (c = std::fgetc(f)) != EOF;) {
        if (c != '\n') {
            line += char(c);
            continue;
        }
        recorded.push_back(line);
        line.clear();
    }
    std::fclose(f);
    ASSERT_EQ(lines.size(), recorded.size());
    int shown = 0;
    for (size_t k = 0; k < lines.size() && shown < 5; k++)
        if (lines[k] != recorded[k]) {
            ADD_FAILURE() << "line " << k + 1 << "\n  now " << lines[k] << "\n  was " << recorded[k];
            shown++;
        }
}

}  // namespace mostest
