// pellugo-bench-generate BLOCKS OUT [--utf8]: writes a launch file with BLOCKS
// add-on blocks, in Windows-1252 with CR LF or, with --utf8, in UTF-8 with LF.

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "Generate.h"

int main(int argc, char **argv)
{
    const bool utf8 = argc == 4 && std::string(argv[3]) == "--utf8";
    if (argc != 3 && !utf8) {
        std::cerr << "usage: pellugo-bench-generate BLOCKS OUT [--utf8]\n";
        return 2;
    }
    std::ofstream out(argv[2], std::ios::binary);
    out << pellugo::bench::launchFileText(std::strtoul(argv[1], nullptr, 10),
                                          utf8 ? pellugo::bench::ListForm::Utf8 : pellugo::bench::ListForm::Windows1252);
    return out ? 0 : 1;
}
