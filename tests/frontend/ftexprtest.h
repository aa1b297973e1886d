// Helpers shared by the expression parser and evaluator tests: hand-made plots, word lists
// split from a text and a fixture that catches ErrorStream over an empty vector module.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/cpdefs.h"
#include "base/shellsvc.h"
#include "base/vtmem.h"
#include "output/vecdefs.h"
#include "tests/output/errcapture.h"

// A plot record of that type name, linked into the plot list. Made by hand, not with
// plot_create, so that no completion tree outlives the test.
inline Plot *new_plot(const char *typeName)
{
    Plot *pl = static_cast<Plot *>(vtmem_calloc(1, sizeof(Plot)));
    pl->typeName = dup_string(typeName);
    pl->name = dup_string("Transient Analysis");
    plot_link(pl);
    return pl;
}

// The words of a text split at blanks.
inline WordList *words_of(const char *text)
{
    WordList *head = nullptr, *last = nullptr;
    std::string s = text;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && s[i] == ' ')
            i++;
        size_t j = i;
        while (j < s.size() && s[j] != ' ')
            j++;
        if (j > i) {
            last = cp_wlinsert(last, dup_string(s.substr(i, j - i).c_str()));
            if (!head)
                head = last;
        }
        i = j;
    }
    return head;
}

// ErrorStream goes to a file and the vector module starts and ends empty.
class ExprTest : public ErrorCapture {
protected:
    void SetUp() override
    {
        ErrorCapture::SetUp();
        if (HasFatalFailure())
            return;
        vec_reset_module();
    }
    void TearDown() override
    {
        vec_reset_module();
        ErrorCapture::TearDown();
    }
    // Text written to ErrorStream so far; the file is emptied for the next check.
    std::string messages()
    {
        std::string text = ErrorCapture::messages();
        std::fclose(capture);
        capture = std::tmpfile();
        ErrorStream = capture;
        return text;
    }
};
