#pragma once
// A fresh folder under the system's temporary folder, removed with its contents
// when the test ends.

#include <string>

namespace rz::test {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    // path() + "/" + name
    std::string file(const std::string& name) const;

private:
    std::string path_;
};

// Writes bytes to a file, creating parent folders; fails the test on error.
void writeTestFile(const std::string& path, const std::string& bytes);
std::string readTestFile(const std::string& path);

}  // namespace rz::test
