// Fixture of the listing, print, deck-output and vector-command tests: a clean plot list, the
// program streams caught in temporary files, and helpers that build word lists and plots.
#pragma once
#include "outtest.h"

#include <cstdio>
#include <string>
#include <vector>

#include "base/cpdefs.h"
#include "base/cpvariable.h"
#include "base/ftnumber.h"
#include "input/inpckt.h"
#include "kernel/cktdefs.h"
#include "output/listing.h"

class ListingTest : public OutputTest {
protected:
    void SetUp() override
    {
        OutputTest::SetUp();
        savedOut = OutputStream;
        savedErr = ErrorStream;
        out = std::tmpfile();
        err = std::tmpfile();
        OutputStream = out;
        ErrorStream = err;
        g_option_t = 0;
        pauseState = 0;
        ckt = {};
        ckt.temperature = 300.15;
        g_output_hooks.currentCircuit = [](const char **) -> SimCircuit * { return &ckt; };
        ft_curckt = nullptr;
    }
    void TearDown() override
    {
        for (const char *name : {"width", "numdgt", "noprintscale", "nosort", "filetype", "appendwrite"})
            cp_remvar(name);
        ft_setnumdigits(6);  // unsetting numdgt leaves the digits as they were
        ft_free_resampled();
        ft_curckt = nullptr;
        g_option_t = 0;
        OutputStream = savedOut;
        ErrorStream = savedErr;
        std::fclose(out);
        std::fclose(err);
        OutputTest::TearDown();
    }

    static std::string drain(FILE *&f)
    {
        std::fflush(f);
        std::rewind(f);
        std::string text;
        int c;
        while ((c = std::fgetc(f)) != EOF)
            text.push_back(char(c));
        std::fclose(f);
        f = std::tmpfile();
        return text;
    }
    std::string output()
    {
        std::string t = drain(out);
        OutputStream = out;
        return t;
    }
    std::string errors()
    {
        std::string t = drain(err);
        ErrorStream = err;
        return t;
    }

    // Runs a command handler on the words of a text, as the lexer splits them.
    template <typename F> void run(F handler, const char *text)
    {
        WordList *words = cp_readwords(text);
        if (words && !words->word) {
            cp_wlfree(words);
            words = nullptr;
        }
        handler(words);
        if (words)
            cp_wlfree(words);
        vec_gc();
    }

    static WordList *list_of(const std::vector<std::string> &words)
    {
        WordList *tail = nullptr;
        for (const std::string &w : words)
            tail = cp_wlinsert(tail, dup_string(w.c_str()));
        return cp_wlfirst(tail);
    }
    static std::vector<std::string> words_of(const WordList *list)
    {
        std::vector<std::string> v;
        for (; list; list = list->next)
            v.push_back(list->word ? list->word : "");
        return v;
    }

    // A plot with a scale, as an analysis leaves it; names are given oldest first.
    Plot *analysis_plot(const char *name, const char *scaleName, int scaleType, std::vector<double> scale)
    {
        Plot *pl = make_plot(name);
        add_real(pl, scaleName, scale, scaleType);
        pl->hasReference = 1;
        return pl;
    }

    static void set_number(const char *name, int value) { cp_vset(name, VAR_NUMBER, &value); }

    static inline SimCircuit ckt;
    FILE *savedOut = nullptr, *savedErr = nullptr, *out = nullptr, *err = nullptr;
};

// The banner of a page as it reads with "-t" (the asterisk runs follow the width).
inline std::string banner_t(const char *title, const char *analysis, int width = 80)
{
    int stars = (width - 6 - 8 - 25 - 8 - 2) / 4;
    std::string run(size_t(stars < 0 ? 0 : stars > 31 ? 31 : stars), '*');
    return std::string(">>> -t Command Line option suppresses date, version, and other run-specific output\n\n") +
           "   " + title + "\n\n " + run + "     " + analysis + "       Temperature = 27 Deg C ***** \n\n " +
           std::string(size_t(width - 1), '*') + "\n\n";
}
