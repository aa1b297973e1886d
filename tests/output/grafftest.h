// Fixture of the display-device, hardcopy, graph and plot-command tests: the listing fixture with
// the device table, the drivers and the graph table back at their state at start.
#pragma once
#include "lsttest.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/vtmem.h"
#include "output/display.h"
#include "output/graf.h"
#include "output/hcopy.h"

// A plot(5) stream read back: each command letter with its coordinates ('t' and 'f' with their
// text), a bad command failing the test.
struct Plot5Command {
    char letter;
    std::vector<int> values;
    std::string text;
};

inline std::vector<Plot5Command> plot5_commands(const std::string &bytes)
{
    std::vector<Plot5Command> commands;
    auto word = [&](size_t at) { return int(int16_t(uint16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8))); };
    size_t at = 0;
    while (at < bytes.size()) {
        char c = bytes[at++];
        Plot5Command command{c, {}, {}};
        if (c == 't' || c == 'f') {
            size_t stop = bytes.find('\n', at);
            stop = stop == std::string::npos ? bytes.size() : stop;
            command.text = bytes.substr(at, stop - at);
            at = stop + 1;
        } else {
            size_t words = c == 's' || c == 'l' ? 4 : c == 'm' ? 2 : c == 'c' ? 3 : c == 'a' ? 6 : 0;
            if (!words || at + 2 * words > bytes.size()) {
                ADD_FAILURE() << "bad plot(5) command " << int(c) << " at " << at - 1;
                break;
            }
            for (size_t k = 0; k < words; k++, at += 2)
                command.values.push_back(word(at));
        }
        commands.push_back(command);
    }
    return commands;
}

// The lines, circles and arcs of a plot(5) stream on a page of 1000 by 1000 units, drawn as a
// reader of the format draws them: an arc goes the short way round from its start to its end,
// and one whose ends coincide draws nothing.
class Plot5Picture {
public:
    explicit Plot5Picture(const std::vector<Plot5Command> &commands) : dots(size * size, false)
    {
        const double pi = 3.14159265358979323846;
        for (const auto &c : commands) {
            const auto &v = c.values;
            if (c.letter == 'l') {
                double length = std::hypot(v[2] - v[0], v[3] - v[1]);
                int steps = int(length * 2) + 1;
                for (int k = 0; k <= steps; k++)
                    dot(v[0] + (v[2] - v[0]) * double(k) / steps, v[1] + (v[3] - v[1]) * double(k) / steps);
            } else if (c.letter == 'c') {
                turn(v[0], v[1], v[2], 0, 2 * pi);
            } else if (c.letter == 'a') {
                if (v[2] == v[4] && v[3] == v[5])
                    continue;
                double r = std::hypot(v[2] - v[0], v[3] - v[1]);
                double a1 = std::atan2(v[3] - v[1], v[2] - v[0]), a2 = std::atan2(v[5] - v[1], v[4] - v[0]);
                double sweep = std::remainder(a2 - a1, 2 * pi);  // the short way, either sense
                turn(v[0], v[1], r, a1, sweep);
            }
        }
    }
    // Something is drawn within two units of (x, y).
    bool drawn_near(double x, double y) const
    {
        for (int dx = -2; dx <= 2; dx++)
            for (int dy = -2; dy <= 2; dy++) {
                int px = int(std::lround(x)) + dx, py = int(std::lround(y)) + dy;
                if (px >= 0 && py >= 0 && px < size && py < size && dots[size_t(py) * size + size_t(px)])
                    return true;
            }
        return false;
    }

private:
    static constexpr int size = 1000;
    void dot(double x, double y)
    {
        int px = int(std::lround(x)), py = int(std::lround(y));
        if (px >= 0 && py >= 0 && px < size && py < size)
            dots[size_t(py) * size + size_t(px)] = true;
    }
    void turn(double x, double y, double r, double from, double sweep)
    {
        int steps = int(std::fabs(sweep) * r * 2) + 1;
        for (int k = 0; k <= steps; k++) {
            double a = from + sweep * k / steps;
            dot(x + r * std::cos(a), y + r * std::sin(a));
        }
    }
    std::vector<bool> dots;
};

class GraphTest : public ListingTest {
protected:
    void SetUp() override
    {
        ListingTest::SetUp();
        DevResetModule();
        hcopy_reset_state();
        gr_reset_module();
    }
    void TearDown() override
    {
        if (current_device)
            DevSwitch(nullptr);
        hcopy_reset_state();
        gr_reset_module();
        DevResetModule();
        ListingTest::TearDown();
    }

    // A graph of its own, current, on a device already switched to, writing into path.
    listgraph *open_graph(const std::string &path)
    {
        listgraph *g = gr_new_listgraph();
        gr_set_current(g->id);
        g->device_data = dup_string(path.c_str());
        EXPECT_EQ(DevOpenViewport(g), 0);
        return g;
    }

    // A PostScript file as text: the Windows build writes it in text mode, with CR LF line ends.
    static std::string ps_text(const std::string &path)
    {
        std::string text = slurp(path), out;
        for (char c : text)
            if (c != '\r')
                out.push_back(c);
        return out;
    }

    // Ghostscript renders the page without an error and finds something drawn on it.
    static void expect_renders(const std::string &ps)
    {
        if (std::system("gs --version > /dev/null 2>&1") != 0)
            GTEST_SKIP() << "Ghostscript is not installed";
        std::string png = ps + ".png";
        std::string render = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -sOutputFile=" + png + " " + ps +
                             " > " + ps + ".log 2>&1";
        EXPECT_EQ(std::system(render.c_str()), 0) << slurp(ps + ".log");
        EXPECT_GT(slurp(png).size(), 100u);
        // the bounding box of what is drawn is not empty
        std::string bbox = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox " + ps + " > " + ps + ".bbox 2>&1";
        EXPECT_EQ(std::system(bbox.c_str()), 0);
        std::string box = slurp(ps + ".bbox");
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        size_t at = box.find("%%BoundingBox:");
        ASSERT_NE(at, std::string::npos) << box;
        std::sscanf(box.c_str() + at, "%%%%BoundingBox: %d %d %d %d", &x0, &y0, &x1, &y1);
        EXPECT_GT(x1 - x0, 100) << box;
        EXPECT_GT(y1 - y0, 100) << box;
        for (const char *suffix : {".png", ".log", ".bbox"})
            std::remove((ps + suffix).c_str());
    }
};
