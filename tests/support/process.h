// Runs a program in a clean environment and collects what it wrote and how it ended.
#pragma once

#include <string>
#include <vector>

namespace test_support {

enum class output { pipe, closed, full, broken };

struct run_options {
    std::vector<std::string> args;
    std::vector<std::string> environment;  // the whole environment, NAME=value
    std::string input;                     // standard input, which then ends
    output out = output::pipe;
};

struct run_result {
    std::string out;
    std::string err;
    int status = -1;  // as waitpid reports it
};

run_result run(const std::string& program, const run_options& options);

// The fields of a line "a|b|c" the test programs print: at most `count`, the last holding the
// rest of the line, bars and all.
std::vector<std::string> fields_of(const std::string& line, std::size_t count);

// "exited with 0", "exited with 3", "killed by signal 13": for readable failures.
std::string describe_status(int status);

}  // namespace test_support
