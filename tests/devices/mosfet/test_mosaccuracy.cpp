// The accuracy table of MOS transients: inverters, a NAND with a three-high stack and a latch (the
// decks of tests/decks/accuracy), with the model cards of levels 1, 2, 3 and 6 and of BSIM1 and
// BSIM2, each run by the built program at the default step and at maximum steps down to a
// 5000th of the span. Each run reaches its end, its output crosses half the supply as often as
// the finest run's does, and at every step each crossing lies within 0.12 % of the span of the
// finest run's. It guards the step control and the device charges, where an edge that moves
// shows no other way.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Table {
    const char *deck, *models, *output;
};
void PrintTo(const Table &k, std::ostream *os) { *os << k.deck << " with " << k.models; }

std::string slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// One run's transient: the times and one node's values, from the program's ASCII rawfile.
struct Wave {
    bool ran = false;
    std::vector<double> t, v;
};

Wave read_raw(const std::string &path, const std::string &node)
{
    Wave w;
    std::istringstream in(slurp(path));
    std::string line;
    int count = 0, column = -1;
    while (std::getline(in, line)) {
        if (line.rfind("No. Variables:", 0) == 0) count = std::atoi(line.c_str() + 14);
        if (line.rfind("Variables:", 0) == 0) {
            for (int k = 0; k < count && std::getline(in, line); k++) {
                std::istringstream fields(line);
                int index = 0;
                std::string name;
                fields >> index >> name;
                if (name == node) column = k;
            }
        }
        if (line.rfind("Values:", 0) == 0) break;
    }
    if (count == 0 || column < 0) return w;
    std::vector<double> values;
    std::string word;
    while (in >> word) {
        // a point's first line starts with its index
        if (values.size() % count == 0) in >> word;
        values.push_back(std::strtod(word.c_str(), nullptr));
    }
    for (size_t k = 0; k + count <= values.size(); k += count) {
        w.t.push_back(values[k]);
        w.v.push_back(values[k + column]);
    }
    w.ran = !w.t.empty();
    return w;
}

std::vector<double> crossings(const Wave &w, double level)
{
    std::vector<double> at;
    for (size_t k = 1; k < w.t.size(); k++) {
        const double a = w.v[k - 1] - level, b = w.v[k] - level;
        if ((a < 0.0) != (b < 0.0)) at.push_back(w.t[k - 1] + (w.t[k] - w.t[k - 1]) * a / (a - b));
    }
    return at;
}

// The deck with the model cards in place of ".include MODELS" and, unless parts is 0, a
// maximum step of the span / parts; the span is the deck's .tran stop time in ns.
Wave run(const Table &k, int parts, double *span)
{
    const std::string source = VX_TEST_DATA "/decks/accuracy/";
    std::string deck = slurp(source + k.deck);
    const std::string include = ".include MODELS\n";
    const size_t at = deck.find(include);
    EXPECT_NE(at, std::string::npos);
    if (at == std::string::npos) return {};
    deck.replace(at, include.size(), slurp(source + k.models));
    const size_t tran = deck.find(".tran ");
    const size_t end = deck.find('\n', tran);
    std::istringstream words(deck.substr(tran, end - tran));
    std::string card, step, stop;
    words >> card >> step >> stop;
    *span = std::strtod(stop.c_str(), nullptr) * 1e-9;
    if (parts > 0) {
        char text[128];
        std::snprintf(text, sizeof text, ".tran %s %s 0 %.6g", step.c_str(), stop.c_str(), *span / parts);
        deck.replace(tran, end - tran, text);
    }
    const std::filesystem::path work = std::filesystem::path(VX_ACCURACY_WORK) /
                                       (std::string(k.deck) + "." + k.models + "." + std::to_string(parts));
    std::filesystem::create_directories(work);
    const std::string cir = (work / "run.cir").string(), raw = (work / "run.raw").string();
    std::filesystem::remove(raw);
    std::ofstream(cir, std::ios::binary) << deck;
    const std::string command = std::string("\"") + VX_PROGRAM + "\" /n -o \"" + (work / "run.OUT").string() +
                                "\" -e \"" + (work / "run.ERR").string() + "\" -r \"" + raw + "\" \"" + cir + "\"";
    const int status = std::system(command.c_str());
    EXPECT_EQ(status, 0) << k.deck << " with " << k.models << ", maximum step span / " << parts << ":\n"
                         << slurp((work / "run.ERR").string());
    return read_raw(raw, k.output);
}

class MosAccuracy : public ::testing::TestWithParam<Table> {};

TEST_P(MosAccuracy, EdgesAtEveryStepLieWhereTheFineStepPutsThem)
{
#ifdef _WIN32
    GTEST_SKIP() << "the native build runs the table";
#endif
    const Table &k = GetParam();
    double span = 0.0;
    const Wave fine = run(k, 5000, &span);
    ASSERT_TRUE(fine.ran);
    EXPECT_NEAR(fine.t.back(), span, 1e-6 * span);
    const std::vector<double> reference = crossings(fine, 2.5);
    ASSERT_GE(reference.size(), 3u);
    const double bound = 1.2e-3 * span;
    for (int parts : {0, 1000, 200}) {
        SCOPED_TRACE(parts ? "maximum step span / " + std::to_string(parts) : std::string("default step"));
        const Wave w = run(k, parts, &span);
        ASSERT_TRUE(w.ran);
        EXPECT_NEAR(w.t.back(), span, 1e-6 * span) << "the run stops short";
        const std::vector<double> got = crossings(w, 2.5);
        ASSERT_EQ(got.size(), reference.size());
        for (size_t e = 0; e < got.size(); e++) EXPECT_NEAR(got[e], reference[e], bound) << "crossing " << e;
    }
}

const Table kTable[] = {
    {"inverters.cir", "level1.mod", "out"}, {"inverters.cir", "level2.mod", "out"},
    {"inverters.cir", "level3.mod", "out"}, {"inverters.cir", "level6.mod", "out"},
    {"inverters.cir", "bsim1.mod", "out"},  {"inverters.cir", "bsim2.mod", "out"},
    {"nand.cir", "level1.mod", "out"},      {"nand.cir", "level2.mod", "out"},
    {"nand.cir", "level3.mod", "out"},      {"nand.cir", "level6.mod", "out"},
    {"nand.cir", "bsim1.mod", "out"},       {"nand.cir", "bsim2.mod", "out"},
    {"latch.cir", "level1.mod", "q"},       {"latch.cir", "level2.mod", "q"},
    {"latch.cir", "level3.mod", "q"},       {"latch.cir", "level6.mod", "q"},
    {"latch.cir", "bsim1.mod", "q"},        {"latch.cir", "bsim2.mod", "q"},
};

std::string case_name(const ::testing::TestParamInfo<Table> &info)
{
    std::string name = std::string(info.param.deck) + "_" + info.param.models;
    for (char &c : name)
        if (c == '.') c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Table, MosAccuracy, ::testing::ValuesIn(kTable), case_name);

}  // namespace
