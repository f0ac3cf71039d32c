/*
 * Gives each test a uniquely named folder under the system temporary folder, deleted with its
 * contents when the object is destroyed, plus helpers that write and read whole files as raw
 * bytes. Failures mark the running test failed rather than throwing.
 */
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace rz::test {

TempFolder::TempFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "rorazere-test-XXXXXX").string();
    // mkdtemp rewrites the six X characters of the buffer in place, so pattern then names the
    // created folder.
    char* made = mkdtemp(pattern.data());
    if (!made)
        ADD_FAILURE() << "mkdtemp failed";
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ec;
    // Owner permissions are restored first so that remove_all can empty folders a test made
    // unreadable. The error_code overloads keep the destructor from throwing.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

std::string TempFolder::file(const std::string& name) const {
    return path_ + "/" + name;
}

void writeTestFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        ADD_FAILURE() << "cannot write " << path;
}

std::string readTestFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace rz::test
