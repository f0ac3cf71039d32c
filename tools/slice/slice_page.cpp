/*
 * Builds the slice page's HTML as one growing string. The constructor writes the head and opens
 * the table, and each row then needs beginRow, its addPiece calls and endRow in that order. finish
 * returns a closed copy without changing the builder. slicePagePath picks the file name, and
 * writeSlicePage converts the page to GBK and writes it.
 */
#include "tools/slice/slice_page.h"

#include "services/ascii_text.h"
#include "services/atomic_file.h"
#include "services/gbk.h"
#include "tools/tool_naming.h"

namespace rz {

SlicePage::SlicePage(const std::string& title) {
    text_ =
        "<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; "
        "charset=gbk\">\r\n<title>" +
        title +
        "</title>\r\n</head>\r\n<body bgcolor=\"#FFFFFF\">\r\n<table border=\"0\" "
        "cellpadding=\"0\" cellspacing=\"0\">\r\n";
}

void SlicePage::beginRow() {
    text_ += "<tr>\r\n";
}

// The width and height attributes are the piece's own size, so the table's cells add up to the
// whole picture.
void SlicePage::addPiece(const std::string& path, long width, long height) {
    text_ += formatText("<td><img src=\"%s\" width=\"%ld\" height=\"%ld\"></td>\r\n", path.c_str(),
                        width, height);
}

void SlicePage::endRow() {
    text_ += "</tr>\r\n";
}

// finish copies the text instead of changing it, so it can be called more than once.
std::string SlicePage::finish() const {
    return text_ + "</table>\r\n</body>\r\n</html>";
}

std::string slicePagePath(const std::string& folder, const std::string& name) {
    return chooseToolOutputName(folder + "/" + name + ".html", ".html");
}

std::optional<std::string> writeSlicePage(const std::string& path, const std::string& page) {
    // The walk admits only names GBK can hold, so the page always converts;
    // should it not, nothing half-converted is written.
    const std::optional<std::string> gbk = utf8ToGbk(page);
    if (!gbk)
        return formatText(kSlicePageWriteFailedText, cutToGbkBytes(path, 259).c_str());
    AtomicWriteError error;
    if (writeFileAtomically(path, *gbk, &error))
        return std::nullopt;
    // Only a failure at the open stage gets the fopen() text; every later stage reports the
    // fwrite() text.
    return formatText(error.stage == AtomicWriteError::Stage::Open ? kSlicePageOpenFailedText
                                                                   : kSlicePageWriteFailedText,
                      cutToGbkBytes(path, 259).c_str());
}

}  // namespace rz
