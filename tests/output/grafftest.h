// Fixture of the display-device, hardcopy, graph and plot-command tests: the listing fixture with
// the device table, the drivers and the graph table back at their state at start.
#pragma once
#include "lsttest.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "base/vtmem.h"
#include "output/display.h"
#include "output/graf.h"
#include "output/hcopy.h"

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
