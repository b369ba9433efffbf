// The floor of --batch: a bare program that reads the same name,link rows (no quoting)
// and writes the same page files, each beside its name and renamed into place, with one
// sync of the file system at the end. No checks, no messages.

#include "Page.h"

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
    std::string row;
    std::getline(csv, row); // the header
    while (std::getline(csv, row)) {
        const std::size_t comma = row.find(',');
        const std::string path = folder + '/' + row.substr(0, comma) + ".php";
        const std::string temporary = path + ".tmp";
        const std::string page =
            brevasto::PageText(brevasto::MakePage(brevasto::PageType::Php, row.substr(comma + 1)));
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0 || ::write(fd, page.data(), page.size()) != ssize_t(page.size()) || ::close(fd) != 0
            || ::rename(temporary.c_str(), path.c_str()) != 0)
            return 1;
    }
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    const bool synced = ::syncfs(dir) == 0;
    ::close(dir);
    return synced ? 0 : 1;
}
