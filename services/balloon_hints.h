#pragma once
// The rules of balloon hints that do not depend on the window system: where a
// hint points, and the remembered list of at most seven open hints.

#include <memory>
#include <mutex>
#include <vector>

namespace rz {

struct ScreenRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

struct ScreenPoint {
    int x = 0, y = 0;
};

// Centre-bottom of the control, or the pointer's x at the control's bottom.
ScreenPoint balloonAnchor(const ScreenRect& control, int pointerX, bool atPointer);

// One open hint, closed by whoever owns the list.
class OpenHint {
public:
    virtual ~OpenHint() = default;
    virtual void close() = 0;
};

class RememberedHints {
public:
    static constexpr std::size_t kMaxHints = 7;

    // An eighth hint first closes the seven before it.
    void remember(std::unique_ptr<OpenHint> hint);
    void closeAll();
    std::size_t count() const;

private:
    void closeAllLocked();

    mutable std::mutex lock_;
    std::vector<std::unique_ptr<OpenHint>> hints_;
};

}  // namespace rz
