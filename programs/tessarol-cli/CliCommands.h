#pragma once
// The commands of tessarol-cli. Each takes the arguments after its own name and
// returns the exit code (CliSupport.h).

#include <cstdio>
#include <span>
#include <string>

namespace tess::cli {

using Args = std::span<const std::string>;

int RunSample(Args args);
int RunInfo(Args args);
int RunTile(Args args);
int RunArt(Args args);

void PrintUsage(std::FILE* out);
// Reports what is wrong with the command line, prints the usage to standard error; kUsage.
int UsageError(const std::string& why);

}  // namespace tess::cli
