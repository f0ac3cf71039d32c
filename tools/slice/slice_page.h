#pragma once
// The slice page: an HTML file that shows a picture's pieces put back together
// as a borderless table. It is written in GBK with CR LF line ends, as pages
// made on Windows are, and it may be of any size: nothing is ever cut off.

#include <optional>
#include <string>

namespace rz {

class SlicePage {
public:
    // `title`: the picture's name followed by the pieces' extension.
    explicit SlicePage(const std::string& title);
    void beginRow();
    void addPiece(const std::string& path, long width, long height);
    void endRow();
    // The whole page, closed.
    std::string finish() const;

private:
    std::string text_;
};

inline constexpr const char* kSlicePageOpenFailedText =
    "生成HTML代码页的时候发生错误：fopen()，请检查硬盘空间是否用完。\n\n目标文件名：\n%s";
inline constexpr const char* kSlicePageWriteFailedText =
    "生成HTML代码页的时候发生错误：fwrite()，请检查硬盘空间是否用完。\n\n目标文件名：\n%s";

// "%s.html" in the folder, or "%s(2).html", "%s(3).html"... while the name is
// taken.
std::string slicePagePath(const std::string& folder, const std::string& name);

// Writes the page (UTF-8 in memory) as GBK, atomically. On failure, the text
// of the error box that ends the run (the name cut at 259 GBK bytes).
std::optional<std::string> writeSlicePage(const std::string& path, const std::string& page);

}  // namespace rz
