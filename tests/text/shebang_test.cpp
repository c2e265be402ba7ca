// Scripts by their #! line: paths, env and its options, versioned names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/registry.h"
#include "text/shebang.h"

namespace {

std::span<const uint8_t> Span(const std::string &s) {
    return {reinterpret_cast<const uint8_t *>(s.data()), s.size()};
}

struct ShebangCase {
    std::string text;
    uint16_t id;
};

const std::vector<ShebangCase> kShebangCases = {
    {"#!/bin/sh\necho hi\n", fiformat::kPosixShellScript},
    {"#! /bin/sh -e\n", fiformat::kPosixShellScript},
    {"#!/bin/dash", fiformat::kPosixShellScript},
    {"#!/bin/bash\n", fiformat::kBashScript},
    {"#!/usr/bin/env bash\r\n", fiformat::kBashScript},
    {"#!/usr/bin/python3\nimport sys\n", fiformat::kPythonScript},
    {"#!/usr/bin/python3.11 -I\n", fiformat::kPythonScript},
    {"#!/usr/bin/env python3\n", fiformat::kPythonScript},
    {"#!/usr/bin/env python\n", fiformat::kPythonScript},
    {"#!/usr/bin/perl -w\n", fiformat::kPerlScript},
    {"#!/usr/bin/env perl\n", fiformat::kPerlScript},
    {"#!/usr/bin/perl5.36.0\n", fiformat::kPerlScript},
    {"#!/usr/bin/ruby3.1\n", fiformat::kRubyScript},
    {"#!/usr/bin/env ruby\n", fiformat::kRubyScript},
    {"#!/usr/bin/env node\n", fiformat::kNodeScript},
    {"#!/usr/bin/nodejs\n", fiformat::kNodeScript},
    {"#!/usr/bin/env -S node --no-warnings\n", fiformat::kNodeScript},
    {"#!/usr/bin/env -S python3 -u\n", fiformat::kPythonScript},
    {"#!/usr/bin/env -Spython3 -u\n", fiformat::kPythonScript},
    {"#!/usr/bin/env -i PATH=/bin:/usr/bin sh\n", fiformat::kPosixShellScript},
    {"#!/usr/bin/env -u HOME bash\n", fiformat::kBashScript},
    {"#!\t/bin/bash\n", fiformat::kBashScript},
    // Not named here, or no script.
    {"#!/usr/bin/zsh\n", 0},
    {"#!/usr/bin/awk -f\n", 0},
    {"#!/usr/bin/pythonista\n", 0},
    {"#!/usr/bin/env\n", 0},
    {"#!/usr/bin/env -S\n", 0},
    {"#!\n/bin/sh\n", 0},
    {"# !/bin/sh\n", 0},
    {" #!/bin/sh\n", 0},
    {"#/bin/sh\n", 0},
    {"", 0},
};

TEST(Shebang, NamesTheInterpreter) {
    for (const ShebangCase &c : kShebangCases) EXPECT_EQ(fitext::ScriptFromShebang(Span(c.text)), c.id) << c.text;
}

TEST(Shebang, InterpreterBaseName) {
    EXPECT_EQ(fitext::ShebangInterpreter(Span("#!/usr/bin/env -S python3 -u\n")), "python3");
    EXPECT_EQ(fitext::ShebangInterpreter(Span("#! /usr/local/bin/lua5.4\n")), "lua5.4");
    EXPECT_EQ(fitext::ShebangInterpreter(Span("#!/bin/sh")), "sh");
    EXPECT_EQ(fitext::ShebangInterpreter(Span("no line")), "");
}

}  // namespace
