// Shared fixture of the output tests: a clean plot list, run list and hook table per test.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/shellsvc.h"
#include "base/vtmem.h"
#include "output/outhooks.h"
#include "output/outitf.h"
#include "output/vecdefs.h"

// Clears the output code's global state before and after each test, so that nothing a test creates
// reaches the next one. Derived tests build their data by making a plot and then adding real or
// complex vectors to it, which are allocated, filled, tied to the plot and registered in that
// order. File helpers write and read whole files, and paths handed out by the fixture are
// remembered for deletion. A derived fixture has to call the base SetUp first and the base
// TearDown last.
class OutputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vec_reset_module();
        OUTresetModule();
        g_output_hooks = {};
    }
    void TearDown() override
    {
        // The output module is reset before the vectors, the reverse of the order in SetUp.
        OUTresetModule();
        vec_reset_module();
        g_output_hooks = {};
        for (const std::string &p : files)
            std::remove(p.c_str());
    }

    // A linked plot with the given name; it becomes current.
    Plot *make_plot(const char *name)
    {
        Plot *pl = plot_create(name);
        pl->title = dup_string("test circuit");
        pl->name = dup_string(name);
        pl->date = dup_string("Mon Dec 21 10:00:00  2026");
        plot_link(pl);
        plot_select(pl->typeName);
        return pl;
    }

    DataVector *add_real(Plot *pl, const char *name, std::vector<double> values, int type = SV_VOLTAGE)
    {
        DataVector *v = vec_alloc(name, type, VF_REAL | VF_PERMANENT, int(values.size()));
        for (size_t i = 0; i < values.size(); i++)
            v->realData[i] = values[i];
        // The plot is set before vec_new, so the vector already names its owner when it is
        // registered.
        v->plot = pl;
        vec_new(v);
        return v;
    }

    DataVector *add_complex(Plot *pl, const char *name, std::vector<VecComplex> values, int type = SV_VOLTAGE)
    {
        DataVector *v = vec_alloc(name, type, VF_COMPLEX | VF_PERMANENT, int(values.size()));
        for (size_t i = 0; i < values.size(); i++)
            v->complexData[i] = values[i];
        v->plot = pl;
        vec_new(v);
        return v;
    }

    std::string temp_path(const char *tag)
    {
        // The tag and the test's name keep files apart: tag "a" in test Foo gives
        // vx_output_test_a_Foo.raw, in the working directory.
        std::string p = std::string("vx_output_test_") + tag + "_" +
                        ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".raw";
        files.push_back(p);
        return p;
    }

    static std::string slurp(const std::string &path)
    {
        std::string text;
        FILE *f = std::fopen(path.c_str(), "rb");
        // A file that can't be opened reads as empty text, the same as an empty file.
        if (!f)
            return text;
        int c;
        while ((c = std::fgetc(f)) != EOF)
            text.push_back(char(c));
        std::fclose(f);
        return text;
    }

    static void spit(const std::string &path, const std::string &text)
    {
        // Binary mode stores line ends exactly as given.
        FILE *f = std::fopen(path.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }

    // Captures what a block writes to ErrorStream.
    template <typename F> static std::string errors_of(F &&f)
    {
        FILE *saved = ErrorStream;
        FILE *tmp = std::tmpfile();
        ErrorStream = tmp;
        f();
        ErrorStream = saved;
        // The rewind flushes what f wrote and allows the change from writing to reading.
        std::rewind(tmp);
        std::string text;
        int c;
        while ((c = std::fgetc(tmp)) != EOF)
            text.push_back(char(c));
        std::fclose(tmp);
        return text;
    }

    std::vector<std::string> files;
};
