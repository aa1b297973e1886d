// Fixture shared by the calculator and expression tests: ErrorStream goes to a temporary file.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/shellsvc.h"

class ErrorCapture : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = ErrorStream;
        capture = std::tmpfile();
        ASSERT_NE(capture, nullptr);
        ErrorStream = capture;
    }
    void TearDown() override
    {
        ErrorStream = saved;
        std::fclose(capture);
    }
    // Everything written to ErrorStream since the test began.
    std::string messages()
    {
        std::fflush(capture);
        std::rewind(capture);
        std::string text;
        int c;
        while ((c = std::fgetc(capture)) != EOF)
            text.push_back(char(c));
        return text;
    }
    FILE *saved = nullptr;
    FILE *capture = nullptr;
};
