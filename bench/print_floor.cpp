// The floor of --print: a bare Qt Core program that writes the PHP page for its argument
// with no more than the engine and the standard output stream.

#include "Page.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const std::string page =
        brevasto::PageText(brevasto::MakePage(brevasto::PageType::Php, argc > 1 ? argv[1] : ""));
    std::fwrite(page.data(), 1, page.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
