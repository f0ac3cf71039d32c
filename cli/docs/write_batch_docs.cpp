// Build step: writes the man page and the bash completion of rorazere-batch from
// its option table.
//   write_batch_docs VERSION MAN_PAGE_FILE COMPLETION_FILE

#include <cstdio>
#include <string>

#include "cli/batch_docs.h"

namespace {

bool writeFile(const char* path, const std::string& text) {
    std::FILE* f = std::fopen(path, "wb");
    if (f == nullptr)
        return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: write_batch_docs VERSION MAN_PAGE COMPLETION\n", stderr);
        return 2;
    }
    if (!writeFile(argv[2], rz::batchManPage(argv[1])) ||
        !writeFile(argv[3], rz::batchBashCompletion())) {
        std::perror("write_batch_docs");
        return 1;
    }
    return 0;
}
