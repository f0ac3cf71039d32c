#include "shell/desktop_shortcut.h"

#include <sys/stat.h>

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <sstream>

#include "embedded/rorazere_desktop.h"
#include "services/atomic_file.h"

namespace rz {
namespace {

// Quoting of an Exec argument by the desktop entry rules: inside double quotes,
// the characters " ` $ \ take a backslash; the whole line is then escaped once
// more as a string value (a backslash doubles).
std::string execArgument(const std::string& arg) {
    bool plain = !arg.empty();
    for (char c : arg)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '.' || c == '-' ||
              c == '_' || static_cast<unsigned char>(c) >= 0x80))
            plain = false;
    if (plain)
        return arg;
    std::string quoted = "\"";
    for (char c : arg) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    std::string escaped;
    for (char c : quoted) {
        if (c == '\\')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

std::string pathValue(const std::string& value) {
    std::string out;
    for (char c : value) {
        if (c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

}  // namespace

std::string shortcutLauncherText(std::string_view installedText, const std::string& programPath,
                                 const std::string& workingFolder) {
    std::istringstream in{std::string(installedText)};
    std::string out, line;
    bool inMain = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.front() == '[')
            inMain = line == "[Desktop Entry]";
        if (inMain && (line.rfind("Exec=", 0) == 0 || line.rfind("TryExec=", 0) == 0 ||
                       line.rfind("Path=", 0) == 0))
            continue;
        out += line + "\n";
        if (line == "[Desktop Entry]") {
            out += "Exec=" + execArgument(programPath) + " %F\n";
            out += "Path=" + pathValue(workingFolder) + "\n";
        }
    }
    return out;
}

std::string userDesktopFolder() {
    // Qt reads the same user-dirs.dirs as xdg-user-dir, with the same fallback.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (folder.isEmpty())
        folder = QDir::homePath() + QStringLiteral("/Desktop");
    return folder.toStdString();
}

std::string createDesktopShortcut(const std::string& desktopFolder, const std::string& programPath,
                                  const std::string& workingFolder) {
    if (desktopFolder.empty() || !QDir().mkpath(QString::fromStdString(desktopFolder)))
        return {};
    const std::string target = desktopFolder + "/rorazere.desktop";
    const std::string_view installed(reinterpret_cast<const char*>(rorazere_desktop),
                                     rorazere_desktop_size);
    if (!writeFileAtomically(target, shortcutLauncherText(installed, programPath, workingFolder)))
        return {};
    if (::chmod(target.c_str(), 0755) != 0)
        return {};
    // GNOME only starts launchers on the desktop that are marked trusted; other
    // desktops ignore the mark, and without gio there is nothing to mark.
    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    if (!gio.isEmpty()) {
        QProcess mark;
        mark.setProgram(gio);
        mark.setArguments({QStringLiteral("set"), QString::fromStdString(target),
                           QStringLiteral("metadata::trusted"), QStringLiteral("true")});
        mark.setStandardOutputFile(QProcess::nullDevice());
        mark.setStandardErrorFile(QProcess::nullDevice());
        mark.startDetached();
    }
    return target;
}

}  // namespace rz
