#pragma once

#include <QString>
#include <string>

namespace rz {

// The logic below shell/ holds texts and paths as UTF-8 strings; widgets hold
// QStrings. These two cross between them.
inline QString qs(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

inline std::string utf8(const QString& s) {
    return s.toUtf8().toStdString();
}

}  // namespace rz
