// The floor of --batch --format: a bare program that reads the same name,link rows (no
// quoting) and writes the same nginx rules into one file beside its name, synced and
// renamed into place. No checks, no messages.

#include "Rules.h"

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char *argv[])
{
    if (argc != 3)
        return 2;
    std::ifstream csv(argv[1]);
    const std::string folder = argv[2];
    ::mkdir(folder.c_str(), 0777);
    const std::string path = folder + "/redirects.conf";
    const std::string temporary = path + ".tmp";
    std::FILE *out = std::fopen(temporary.c_str(), "w");
    if (!out)
        return 1;
    const brevasto::RulesKind &kind = brevasto::KindOf(brevasto::RulesFormat::Nginx);
    std::fwrite(kind.head.data(), 1, kind.head.size(), out);
    std::string row;
    std::getline(csv, row); // the header
    while (std::getline(csv, row)) {
        const std::size_t comma = row.find(',');
        const std::string rule =
            brevasto::Rule(brevasto::RulesFormat::Nginx, std::string_view(row).substr(0, comma),
                           std::string_view(row).substr(comma + 1), {});
        std::fwrite(rule.data(), 1, rule.size(), out);
    }
    const bool written = std::fflush(out) == 0 && ::fsync(fileno(out)) == 0;
    return std::fclose(out) == 0 && written && ::rename(temporary.c_str(), path.c_str()) == 0 ? 0 : 1;
}
