#pragma once
// Runs the built tessarol-cli (TESSAROL_CLI) as a user would, in its own process.

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/TempFiles.h"

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace tess {

struct CliResult {
    int code = -1;
    std::string out;
    std::string err;
};

inline std::string Quote(const std::string& arg) {
#ifdef _WIN32
    return "\"" + arg + "\"";
#else
    std::string q = "'";
    for (const char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
#endif
}

inline std::string ReadText(const std::string& path) {
    const auto bytes = ReadFileBytes(path);
    return {bytes.begin(), bytes.end()};
}

// Runs tessarol-cli -C dir args..., capturing both streams through files in `scratch`.
inline CliResult RunCli(const std::string& dir, const std::vector<std::string>& args, const TempDir& scratch) {
    // Appended piece by piece: GCC 12 at -O3 takes `"literal" + std::string` for an
    // overlapping copy (a false -Wrestrict).
    std::string command = Quote(TESSAROL_CLI);
    command.append(" -C ").append(Quote(dir));
    for (const std::string& a : args) command.append(" ").append(Quote(a));
    command.append(" > ").append(Quote(scratch / "out.txt")).append(" 2> ").append(Quote(scratch / "err.txt"));
    CliResult r;
    const int status = std::system(command.c_str());
#ifdef _WIN32
    r.code = status;
#else
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
    r.out = ReadText(scratch / "out.txt");
    r.err = ReadText(scratch / "err.txt");
    return r;
}

}  // namespace tess
