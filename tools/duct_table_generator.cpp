// Writes circular_duct.dat, the partial-filling geometry of a circular duct,
// to standard output or to the file named by the first argument.
//
//   duct_table_generator data/circular_duct.dat
#include <cstdio>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "duct_geometry.h"

int main(int argc, char** argv) {
    const std::string text = stormsewer::duct_table_text();
    std::FILE* out = stdout;
    if (argc > 1) {
        // Binary, so that the line ends are written as they stand.
        out = std::fopen(argv[1], "wb");
        if (out == nullptr) {
            std::fprintf(stderr, "duct_table_generator: cannot create %s\n", argv[1]);
            return 1;
        }
    } else {
#ifdef _WIN32
        _setmode(_fileno(stdout), _O_BINARY);
#endif
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    const bool closed = out == stdout ? std::fflush(out) == 0 : std::fclose(out) == 0;
    if (!written || !closed) {
        std::fprintf(stderr, "duct_table_generator: cannot write %s\n",
                     argc > 1 ? argv[1] : "to standard output");
        return 1;
    }
    return 0;
}
