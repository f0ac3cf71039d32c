/*
 * Works out where a balloon hint points, and keeps a mutex-guarded list of open hints that is
 * closed all at once when it is full.
 */
#include "services/balloon_hints.h"

namespace rz {

ScreenPoint balloonAnchor(const ScreenRect& control, int pointerX, bool atPointer) {
    ScreenPoint p;
    // A control spanning x 10 to 30 gives x 20.
    p.x = atPointer ? pointerX : control.left + (control.right - control.left) / 2;
    p.y = control.bottom;
    return p;
}

void RememberedHints::remember(std::unique_ptr<OpenHint> hint) {
    std::lock_guard guard(lock_);
    // With seven held, all of them close and the eighth hint starts a fresh list of one.
    if (hints_.size() >= kMaxHints)
        closeAllLocked();
    hints_.push_back(std::move(hint));
}

void RememberedHints::closeAll() {
    std::lock_guard guard(lock_);
    closeAllLocked();
}

std::size_t RememberedHints::count() const {
    std::lock_guard guard(lock_);
    return hints_.size();
}

// Callers must already hold lock_.
void RememberedHints::closeAllLocked() {
    for (auto& h : hints_)
        h->close();
    hints_.clear();
}

}  // namespace rz
