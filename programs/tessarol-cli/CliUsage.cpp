// The tool's command line: the commands as CLI11 reads them, their help, and what a
// mistake prints: its reason and where the help is, never the help itself.

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "programs/tessarol-cli/CliCommands.h"
#include "programs/tessarol-cli/CliSupport.h"

namespace tess::cli {

namespace {

constexpr const char* kProgram = "tessarol-cli";

// The command whose help a usage error names, once the command line is read.
std::string& HelpCommand() {
    static std::string command = kProgram;
    return command;
}

void PrintHint(const std::string& command) { std::fprintf(stderr, "Try '%s --help' for more.\n", command.c_str()); }

// "art export" for the tool's art export; empty for the tool itself.
std::string PathOf(const CLI::App* app) {
    std::string path;
    for (; app != nullptr && app->get_parent() != nullptr; app = app->get_parent())
        path = app->get_name() + (path.empty() ? "" : " " + path);
    return path;
}

// The command that was read last: the one being run, or the one a mistake was made in.
const CLI::App* Deepest(const CLI::App& tool) {
    const CLI::App* app = &tool;
    while (!app->get_subcommands().empty()) app = app->get_subcommands().back();
    return app;
}

// "a, b or c".
std::string Alternatives(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    return text;
}

// The help: the usage lines, what the command does, its operands, options and commands.
class HelpFormat final : public CLI::Formatter {
public:
    explicit HelpFormat(const CommandLine& cli) : cli_(cli) {
        column_width(26);
        label("Positionals", "Operands");
    }

    std::string make_help(const CLI::App* app, std::string, CLI::AppFormatMode mode) const override {
        std::string out;
        const std::vector<std::string>& usage = cli_.UsageOf(app);
        for (std::size_t i = 0; i < usage.size(); ++i) out += (i == 0 ? "usage: " : "       ") + std::string(kProgram) + " " + usage[i] + "\n";
        if (!cli_.DescriptionOf(app).empty()) out += "\n" + cli_.DescriptionOf(app) + "\n";
        out += make_positionals(app) + make_groups(app, mode) + make_subcommands(app, mode);
        if (!app->get_footer().empty()) out += "\n" + app->get_footer() + "\n";
        return out;
    }
    // The value's name only (an operand shows its name alone), without CLI11's REQUIRED.
    std::string make_option_opts(const CLI::Option* opt) const override {
        if (opt->get_type_size() == 0 || opt->get_type_name().empty()) return "";
        return " " + opt->get_type_name();
    }

private:
    const CommandLine& cli_;
};

}  // namespace

CommandLine::CommandLine() : tool("", kProgram) {
    tool.formatter(std::make_shared<HelpFormat>(*this));
    tool.set_help_flag("-h,--help", "show this help");
    tool.set_version_flag("--version", std::string(kProgram) + " " + TESSAROL_FILE_VERSION, "print the tool's name and version");
    tool.add_option("-C", folder_, "change to DIR first")->type_name("DIR");
    tool.require_subcommand(1);
    docs_.push_back({&tool,
                     {{"[-C DIR] COMMAND ..."},
                      "Works on the data files that fileloc.cfg in the working directory names.\n"
                      "Results go to standard output (JSON where they are data), messages to\n"
                      "standard error."}});
    AddSample(*this);
    AddInfo(*this);
    AddTile(*this);
    AddArt(*this);
    AddAnim(*this);
    AddVerdata(*this);
    // Set last: a command takes its parent's footer when it is added.
    tool.footer(
        "Exit status: 0 done, 1 failed (a message says why), 2 usage error,\n"
        "3 art or anim patch, verdata compact or revert left the new VERDATA.MUL in\n"
        "verdata.tmp (VERDATA.MUL in use).\n"
        "'tessarol-cli COMMAND --help' shows a command's usage.");
}

CLI::App* CommandLine::Add(CLI::App& parent, const std::string& name, const std::string& summary,
                           std::vector<std::string> usage, const std::string& description) {
    CLI::App* command = parent.add_subcommand(name, summary);
    command->group("Commands");
    docs_.push_back({command, {std::move(usage), description}});
    return command;
}

void CommandLine::Runs(CLI::App* command, std::function<int()> run) {
    // The callbacks of the commands read run from the innermost out: the first is the one chosen.
    command->callback([this, run = std::move(run)] {
        if (!chosen_) chosen_ = run;
    });
}

const std::vector<std::string>& CommandLine::UsageOf(const CLI::App* app) const {
    static const std::vector<std::string> none;
    for (const auto& [of, doc] : docs_)
        if (of == app) return doc.usage;
    return none;
}

const std::string& CommandLine::DescriptionOf(const CLI::App* app) const {
    static const std::string none;
    for (const auto& [of, doc] : docs_)
        if (of == app) return doc.description;
    return none;
}

std::optional<int> CommandLine::Parse(int argc, char** argv) {
    try {
        tool.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::fputs(Deepest(tool)->help().c_str(), stdout);
        return kOk;
    } catch (const CLI::CallForVersion& version) {
        std::printf("%s\n", version.what());
        return kOk;
    } catch (const CLI::ParseError& error) {
        return Mistake(error);
    }
    HelpCommand() = HelpPathOf(Deepest(tool));
    return std::nullopt;
}

std::string CommandLine::HelpPathOf(const CLI::App* app) const {
    // A form's help is its command's, which shows every form.
    if (forms_.count(app) != 0) app = app->get_parent();
    const std::string path = PathOf(app);
    return path.empty() ? kProgram : std::string(kProgram) + " " + path;
}

// Turns what CLI11 found wrong into the reason a usage error gives.
int CommandLine::Mistake(const CLI::ParseError& error) const {
    const CLI::App* app = Deepest(tool);
    std::string path = PathOf(app);
    // "anim N strip": a form after its command's operands.
    if (forms_.count(app) != 0) {
        path = PathOf(app->get_parent());
        for (const CLI::Option* operand : app->get_parent()->get_options([](const CLI::Option* o) { return o->get_positional(); }))
            path += " " + operand->get_name();
        path += " " + app->get_name();
    }
    const std::string what = error.what();
    std::vector<std::string> extra;
    for (const CLI::App* a = app; a != nullptr && extra.empty(); a = a->get_parent()) extra = a->remaining();

    std::string why = what;
    if (dynamic_cast<const CLI::RequiredError*>(&error) != nullptr) {
        if (what.find("subcommand") != std::string::npos) {
            std::vector<std::string> names;
            for (const CLI::App* sub : app->get_subcommands({})) names.push_back(sub->get_name());
            if (!extra.empty() && extra.front().size() > 1 && extra.front()[0] == '-')
                why = "unknown option " + extra.front();
            else if (!extra.empty())
                why = "unknown " + (path.empty() ? std::string() : path + " ") + "command '" + extra.front() + "'";
            else
                why = path.empty() ? "no command given" : path + " needs " + Alternatives(names);
        } else if (const auto end = what.find(" is required"); end != std::string::npos) {
            why = path + " needs " + what.substr(0, end);
        }
    } else if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
        // "--name: 1 required TEXT missing" and the like: the option is named first.
        const std::string name = what.substr(0, what.find(':'));
        const CLI::Option* option = nullptr;
        for (const CLI::App* a = app; a != nullptr && option == nullptr; a = a->get_parent()) option = a->get_option_no_throw(name);
        if (option != nullptr) why = name + " needs " + (option->get_type_name().empty() ? "a value" : option->get_type_name());
    } else if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr && !extra.empty()) {
        const auto option = std::find_if(extra.begin(), extra.end(), [](const std::string& a) { return a.size() > 1 && a[0] == '-'; });
        why = option != extra.end() ? "unknown option " + *option : "unexpected argument '" + extra.front() + "'";
    }
    Report(why);
    PrintHint(HelpPathOf(app));
    return kUsage;
}

int UsageError(const std::string& why) {
    Report(why);
    PrintHint(HelpCommand());
    return kUsage;
}

}  // namespace tess::cli
