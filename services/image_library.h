#pragma once
// Bringing up the image library: its environment, the self-test that proves it can
// decode what we need, and the resource limits.

#include <string>

namespace rz {

// What the library may hold of pictures' pixels in memory; beyond it they go to
// its disk cache. Below the 1 GiB the program once gave it: what else a run holds
// beside those pixels (the encoded results of two workers, the decoder's own
// buffers, the program) must fit too, and a run stays below 1.2 GB resident.
inline constexpr unsigned long long kImageLibraryMemoryLimit = 805306368ULL;  // 768 MiB

// Points the library at the program's own policy.xml (which raises Debian's
// memory, size and area caps to what the program needs and keeps the system
// policy's coder protections) before `MagickWandGenesis`. `configFolder` is the
// folder that holds the shipped policy.xml. Sets MAGICK_CONFIGURE_PATH only; the
// module paths of the system library are already right.
void prepareImageLibraryEnvironment(const std::string& configFolder);

// MagickWandGenesis once per process; safe to call again.
void startImageLibrary();

// The write test (a 16 x 16 white ICO blob, not judged) and the read test on the
// four tiny pictures embedded in the program. True when all four decode.
bool validateImageMagick();

// Same read test on caller-supplied pictures, so a test can prove a failing read
// fails the check.
struct EmbeddedPicture {
    const unsigned char* data;
    std::size_t size;
};
bool validateImageMagickWith(const EmbeddedPicture* pictures, std::size_t count);

// Memory resource limit of kImageLibraryMemoryLimit.
void limitImageLibraryMemory();

// Removes the scratch folders of processes that have ended below `tempFolder`
// (the program's temp folder) and makes this process's own folder there the
// image library's place for temporary files, so that what a killed run leaves
// is found and removed by the next one. Before the library writes any.
void useOwnTemporaryFolder(const std::string& tempFolder);

// What both front ends do at start-up: the environment pointing at the policy in
// `configFolder`, the library's temporary files in this process's own folder
// of `TempFolder` (stale ones of ended processes removed), the library started, the self-test, and
// on success the memory limit. False when the self-test fails; the caller tells the user its way.
bool bringUpImageLibrary(const std::string& configFolder);

// While a run uses several workers, the library's own threads are shared out
// among them so the cores are not oversubscribed. The limit is the library's
// and so the process's: one run at a time should hold one of these.
class ImageLibraryThreadShare {
public:
    explicit ImageLibraryThreadShare(int workers);
    ~ImageLibraryThreadShare();
    ImageLibraryThreadShare(const ImageLibraryThreadShare&) = delete;
    ImageLibraryThreadShare& operator=(const ImageLibraryThreadShare&) = delete;

private:
    bool active_;
    unsigned long long previous_ = 0;
};

// The message shown when the library cannot be made to work.
std::string imageLibraryFailureText(const std::string& programFolder);

}  // namespace rz
