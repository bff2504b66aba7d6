// The child of the process-start tests: writes the arguments it received, each
// ended by a zero byte, into the file named by ZADARUD_ARGV_FILE. With
// ZADARUD_ARGV_DELAY_MS it first waits that long, so that a caller which does not
// wait for it would look before the file is there. The file appears complete or
// not at all.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    const char* target = std::getenv("ZADARUD_ARGV_FILE");
    if (!target)
        return 2;
    if (const char* delay = std::getenv("ZADARUD_ARGV_DELAY_MS"))
        usleep(useconds_t(std::atoi(delay)) * 1000);
    const std::string temporary = std::string(target) + ".part";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file)
        return 3;
    for (int i = 1; i < argc; ++i)
        std::fwrite(argv[i], 1, std::char_traits<char>::length(argv[i]) + 1, file);
    if (std::fclose(file) != 0 || std::rename(temporary.c_str(), target) != 0)
        return 4;
    return 0;
}
