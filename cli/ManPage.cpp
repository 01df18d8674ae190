// Writes pellugo-cli's manual page, made from the same rows as its help, to
// the file named on the command line; run by the build.

#include <fstream>
#include <iostream>

#include "cli/VerbTable.h"
#include "startup/Version.h"

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::cerr << "usage: pellugo-cli-manpage OUT\n";
        return 2;
    }
    std::ofstream out(argv[1], std::ios::binary);
    out << pellugo::manPage(pellugo::pellugoVersion());
    out.close();
    if (!out) {
        std::cerr << "pellugo-cli-manpage: cannot write " << argv[1] << '\n';
        return 1;
    }
    return 0;
}
