#pragma once
// The commands of tessarol-cli. Each command file adds its command to the tool's
// command line (its operands, options and help) and, once the command line has been
// read, runs it and returns the exit code (CliSupport.h).

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

namespace tess {
class Bitmap;
class Messages;
}  // namespace tess

namespace tess::cli {

// The tool's command line: the commands, their help, and the command chosen.
class CommandLine {
public:
    CommandLine();
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    // A command of `parent` (the tool or a command): its name, the line that the list of
    // commands shows, its usage lines without the program's name ("art export N OUT ..."),
    // and what it does, shown by its --help.
    CLI::App* Add(CLI::App& parent, const std::string& name, const std::string& summary, std::vector<std::string> usage,
                  const std::string& description);
    // A form that follows a command's operands ("anim N strip"): its mistakes point at the
    // command's help, which shows every form.
    void AddForm(CLI::App* form) { forms_.insert(form); }
    // What `command` runs once the whole command line is read and found right.
    void Runs(CLI::App* command, std::function<int()> run);

    // Reads the command line: the exit code when that is all (help, version, a usage
    // error), nothing when the chosen command is to run.
    std::optional<int> Parse(int argc, char** argv);
    int Run() { return chosen_(); }

    // The folder of -C, when one was given.
    const std::string& Folder() const { return folder_; }

    CLI::App tool;

    // A command's usage lines and what it does (empty for none known).
    const std::vector<std::string>& UsageOf(const CLI::App* app) const;
    const std::string& DescriptionOf(const CLI::App* app) const;

private:
    struct Doc {
        std::vector<std::string> usage;
        std::string description;
    };
    // "tessarol-cli art export": the command whose --help covers `app`.
    std::string HelpPathOf(const CLI::App* app) const;
    int Mistake(const CLI::ParseError& error) const;

    std::function<int()> chosen_;
    std::string folder_;
    std::set<const CLI::App*> forms_;
    std::vector<std::pair<const CLI::App*, Doc>> docs_;
};

void AddSample(CommandLine& cli);
void AddInfo(CommandLine& cli);
void AddTile(CommandLine& cli);
void AddArt(CommandLine& cli);
void AddAnim(CommandLine& cli);
void AddVerdata(CommandLine& cli);

// anim N --set ... [--new], after RunAnim has read a tile number from 0 to 16383.
int RunAnimSet(std::int32_t tile, bool fresh, const std::vector<std::string>& assignments);

// Writes a picture as a whole file, PNG for a path ending in .png and BMP otherwise;
// false when it was not written (`said` hears why; the file at the path is as it was).
bool SavePictureFile(const Bitmap& picture, const std::string& path, Messages& said);

// The bytes of a PNG file of the picture; nothing when it could not be encoded.
std::optional<std::vector<std::uint8_t>> PngFileBytes(const Bitmap& picture);

// Reports what is wrong with the command line and where its help is, on standard
// error; kUsage. The help named is that of the command being run.
int UsageError(const std::string& why);

}  // namespace tess::cli
