// Helpers shared by the front-end tests: word lists from and to strings, quoted text, and a
// fixture that catches what the program streams print.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/cpdefs.h"
#include "base/shellsvc.h"
#include "base/vtmem.h"
#include "base/chanconsole.h"

// The text with bit 7 set on every character, as the lexer marks quoted characters.
inline std::string quoted(const std::string &text)
{
    std::string out;
    for (char c : text)
        out.push_back(static_cast<char>(c | 0x80));
    return out;
}

inline WordList *make_list(const std::vector<std::string> &words)
{
    WordList *tail = nullptr;
    for (const std::string &w : words)
        tail = cp_wlinsert(tail, dup_string(w.c_str()));
    return cp_wlfirst(tail);
}

// Words of a list; a node without a word reads as "<none>".
inline std::vector<std::string> words_of(const WordList *list)
{
    std::vector<std::string> out;
    for (; list; list = list->next)
        out.push_back(list->word ? list->word : "<none>");
    return out;
}

inline std::string read_file(FILE *f)
{
    std::fflush(f);
    std::rewind(f);
    std::string text;
    int c;
    while ((c = std::fgetc(f)) != EOF)
        text.push_back(static_cast<char>(c));
    return text;
}

// Points the program streams and the console's text windows at temporary files.
class StreamCapture : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedError = ErrorStream;
        savedOutput = OutputStream;
        errors = std::tmpfile();
        output = std::tmpfile();
        window = std::tmpfile();
        ASSERT_TRUE(errors && output && window);
        ErrorStream = errors;
        OutputStream = output;
        ConsoleSetWindows(window, window);
    }
    void TearDown() override
    {
        ErrorStream = savedError;
        OutputStream = savedOutput;
        ConsoleSetWindows(nullptr, nullptr);
        std::fclose(errors);
        std::fclose(output);
        std::fclose(window);
    }
    // Text printed so far on a stream; the stream is emptied for the next check.
    static std::string take(FILE *&f)
    {
        std::string text = read_file(f);
        std::fclose(f);
        f = std::tmpfile();
        return text;
    }
    std::string take_errors()
    {
        std::string text = take(errors);
        ErrorStream = errors;
        return text;
    }
    std::string take_output()
    {
        std::string text = take(output);
        OutputStream = output;
        return text;
    }

    FILE *savedError = nullptr;
    FILE *savedOutput = nullptr;
    FILE *errors = nullptr;
    FILE *output = nullptr;
    FILE *window = nullptr;
};
