// Help: usage listings from the command table and the text browser over index and topic files.
#include "cptest.h"

#include <cstring>
#include <filesystem>
#include <fstream>

#include "frontend/cpcsh.h"
#include "frontend/ftcmds.h"

namespace {

namespace fs = std::filesystem;

class Help : public FrontEnd {
protected:
    void SetUp() override
    {
        FrontEnd::SetUp();
        folder = fs::temp_directory_path() / ("vx_help_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder);
        savedInput = InputStream;
        input = std::tmpfile();
        InputStream = input;
        // forward slashes: the command lexer takes a backslash as an escape
        cp_evloop((std::string("set helppath = ") + folder.generic_string()).c_str());
    }
    void TearDown() override
    {
        cp_evloop("unset helppath");
        cp_evloop("unset width");
        InputStream = savedInput;
        std::fclose(input);
        fs::remove_all(folder);
        FrontEnd::TearDown();
    }
    void answer(const char *lines)
    {
        std::fputs(lines, input);
        std::rewind(input);
    }
    void write_file(const std::string &name, const std::string &data)
    {
        std::ofstream out(folder / name, std::ios::binary);
        out << data;
    }
    // An index file of subjects and offsets into the text.
    static std::string index_of(const std::vector<std::pair<std::string, uint32_t>> &entries)
    {
        std::string out;
        for (const auto &[subject, offset] : entries) {
            char record[68] = {};
            std::memcpy(record, subject.data(), subject.size());
            for (int i = 0; i < 4; i++)
                record[64 + i] = char((offset >> (8 * i)) & 0xff);
            out.append(record, 68);
        }
        return out;
    }
    fs::path folder;
    FILE *input = nullptr;
    FILE *savedInput = nullptr;
};

TEST_F(Help, UsageListings)
{
    cp_evloop("oldhelp tran");
    EXPECT_EQ(take_output(), "tran tran tstep tstop tstart tmax\n\n");
    cp_evloop("oldhelp nosuch");
    EXPECT_EQ(take_output(), "Sorry, no help for nosuch.\n\n");
    WordList *words = make_list({"echo", "hi"});
    cp_aliasdefine("greet", words);
    cp_wlfree(words);
    cp_evloop("oldhelp greet");
    cp_aliasremove("greet");
    EXPECT_EQ(take_output(), "greet is aliased to echo hi\n\n");

    cp_evloop("oldhelp");
    std::string shortList = take_output();
    EXPECT_EQ(shortList.rfind("For a complete description of Voltrax4 read the Voltrax4 manual.\n", 0), 0u);
    EXPECT_NE(shortList.find("\nop op\n"), std::string::npos);
    EXPECT_EQ(shortList.find("\nunalias "), std::string::npos);  // not a major command
    cp_evloop("oldhelp all");
    std::string all = take_output();
    EXPECT_NE(all.find("\nunalias unalias [name]\n"), std::string::npos);
    EXPECT_LT(all.find("\nac "), all.find("\nalter "));  // sorted by name

    // level 1: the commands for a beginner, load only while no plot but the constants exists
    cp_evloop("newhelp");
    std::string beginner = take_output();
    for (const char *line : {"\nprint print [col] vectors alias_names\n", "\ndisplay display\n",
                             "\ntutorial tutorial [subject]\n", "\nquit quit\n"})
        EXPECT_NE(beginner.find(line), std::string::npos) << line;
    EXPECT_EQ(beginner.find("\ntran "), std::string::npos);
    cp_evloop("set level = advanced");
    cp_evloop("newhelp");
    std::string advanced = take_output();
    cp_evloop("unset level");
    EXPECT_NE(advanced.find("\ntran tran tstep"), std::string::npos);
    EXPECT_NE(advanced.find("\nalias alias name"), std::string::npos);
}

TEST_F(Help, BrowserOnTheGeneratedDatabase)
{
    ASSERT_EQ(ft_helpwrite(folder.string().c_str()), 0);
    answer("?\n1\n\n\n");
    cp_evloop("help tran");
    std::string shown = take_output();
    EXPECT_EQ(shown.rfind("\n\ttran: Performs a time domain analysis\n"
                          "Performs a time domain analysis\n"
                          "\n"
                          "Usage: tran tstep tstop tstart tmax\n"
                          "Example:\n"
                          "    tran 1n 500n\n"
                          "\n\tSee Also:\n\n"
                          " 1) Analysis",
                          0),
              0u)
        << shown;
    EXPECT_NE(shown.find("Selection (`?' for help): \nType the number of a sub-topic"), std::string::npos);
    // the link leads to the group, whose sub-topics are the analysis commands in columns
    EXPECT_NE(shown.find("\n\tAnalysis commands\n\tSub-Topics:\n\n 1) ac "), std::string::npos) << shown;
    EXPECT_EQ(take_errors(), "");

    answer("q\n");
    cp_evloop("help");
    EXPECT_NE(take_output().find("\tVoltrax4 commands\n"), std::string::npos);
    cp_evloop("help nosuchtopic");
    EXPECT_NE(take_errors().find("Error: No such topic: nosuchtopic\n"), std::string::npos);
}

// No file names the user cannot act on: help files that are not there are passed over.
TEST_F(Help, MissingDatabase)
{
    const std::string savedProgramDir = ft_program_dir;
    ft_program_dir = (folder / "program").string();
    fs::create_directories(ft_program_dir);
    cp_evloop("help");
    cp_evloop("help tran");
    EXPECT_EQ(take_errors(), "Error: no help files found: set helppath to their folder\n"
                             "Error: no help files found: set helppath to their folder\n");
    // beside the program, when helppath holds none
    ASSERT_EQ(ft_helpwrite(ft_program_dir.c_str()), 0);
    cp_evloop("help nosuchtopic");
    EXPECT_EQ(take_errors(), "Error: No such topic: nosuchtopic\n");
    // an index without its text: the text file beside it is the one thing named
    const std::string text = (fs::path(ft_program_dir) / "vexnor.txt").string();
    fs::remove(text);
    cp_evloop("help tran");
    EXPECT_EQ(take_errors(), text + ": " + std::strerror(ENOENT) + "\n");
    ft_program_dir = savedProgramDir;
}

// A topic with five sub-topics and three see-also links; one pair of a line is malformed.
TEST_F(Help, LinkNumbersColumnsAndBadPairs)
{
    std::string text, topics;
    std::vector<std::pair<std::string, uint32_t>> entries;
    auto add = [&](const std::string &subject, const std::string &body) {
        entries.push_back({subject, uint32_t(text.size())});
        text += "SUBJECT: " + subject + "\nTITLE: " + subject + " title\n" + body;
    };
    add("main", "TEXT: The \033Xma_\bin topic\n"
                "SUBTOPIC: vexnor:s1 vexnor:s2 vexnor:s3\n"
                "SUBTOPIC: vexnor:s4 vexnor:s5 other:s6\n"
                "SEEALSO: vexnor:a1 broken vexnor:a2\n"
                "SEEALSO: VEXNOR:a3\n"
                "END: \n");
    for (const char *s : {"s1", "s2", "s3", "s4", "s5", "a1", "a2", "a3"})
        add(std::string(s) + "-padded-to-twenty-", "TEXT: leaf\nEND: \n");
    // the links name the short subjects: index them under those
    std::vector<std::pair<std::string, uint32_t>> indexed = {entries[0]};
    const char *shortNames[] = {"s1", "s2", "s3", "s4", "s5", "a1", "a2", "a3"};
    for (int i = 0; i < 8; i++)
        indexed.push_back({shortNames[i], entries[size_t(i) + 1].second});
    write_file("vexnor.txt", text);
    write_file("vexnor.idx", index_of(indexed));
    answer("7\n\nq\n");
    cp_evloop("help");
    std::string shown = take_output();
    EXPECT_EQ(take_errors().find("bad filename:subject pair broken vexnor:a2\n"), 0u);
    // 20-character titles in 72 columns: two columns of 36
    EXPECT_NE(shown.find("\n\tmain title\nThe main topic\n\tSub-Topics:\n\n"
                         " 1) s1-padded-to-twenty-" + std::string(11, ' ') +
                         "  4) s4-padded-to-twenty-" + std::string(11, ' ') + " \n"),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find("\n\tSee Also:\n\n 6) a1-padded-to-twenty-"), std::string::npos) << shown;
    EXPECT_NE(shown.find(" 8) a3-padded-to-twenty-"), std::string::npos) << shown;
    // choice 7 is the second see-also link
    EXPECT_NE(shown.find("\n\ta2-padded-to-twenty- title\nleaf\n"), std::string::npos) << shown;
}

}  // namespace
