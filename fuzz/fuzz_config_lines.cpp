// fileloc.cfg as the input: the line reads of the load, which must end at the
// end of the file and hand out trimmed paths of at most 199 bytes.

#include <string>

#include "datafiles/ConfigFile.h"
#include "fuzz/FuzzSupport.h"

using namespace tess;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::InputFile config;
    config.Fill(data, size);
    FileHandle f(config.Open());
    for (int line = 0; line < 6; ++line) {
        const std::string path = ReadConfigLine(f.get());
        if (path.size() > 199) __builtin_trap();
        if (!path.empty() && (static_cast<unsigned char>(path.front()) <= 0x20 ||
                              static_cast<unsigned char>(path.back()) <= 0x20)) {
            __builtin_trap();
        }
    }
    return 0;
}
