#include "cli/batch_docs.h"

#include "cli/option_table.h"

namespace rz {
namespace {

// Text set in roff: a backslash is an escape, a '-' must be "\-" to stay a
// hyphen-minus that can be copied into a shell, and a line may not start with
// a control character.
std::string roff(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    if (!out.empty() && (out[0] == '.' || out[0] == '\''))
        out.insert(0, "\\&");
    return out;
}

constexpr std::string_view kDescription =
    "rorazere-batch 按设置文件（桌面程序保存的 config.dat 或 .sz 设置方案）批量处理图片："
    "缩放、压缩、旋转、水印、边框等，结果保存为 JPEG。设置会按桌面程序的全部规则检查，"
    "不通过时不会处理任何图片。所有提示和日志输出到标准错误。";

constexpr std::string_view kDescriptionEnglish =
    "rorazere-batch processes pictures in bulk with the settings of a settings file (the "
    "config.dat or a .sz profile saved by the desktop program): resizing, compression, turns, "
    "watermarks, borders and more; results are saved as JPEG. The settings are checked by every "
    "rule of the desktop program; when they do not pass, no picture is touched. Every message "
    "and log line goes to standard error.";

constexpr std::string_view kShardsText =
    "With --shard, N machines (or N processes) each take one part of the same job list. "
    "Pictures whose result names could collide always land in the same part, so the N parts "
    "together write exactly the files, names and bytes of one run. With --skip-existing a "
    "repeated or interrupted part resumes without numbered duplicates.";

}  // namespace

std::string batchManPage(std::string_view version) {
    std::string m;
    m += ".TH RORAZERE\\-BATCH 1 \"\" \"rorazere " + roff(version) + "\" \"User Commands\"\n";
    // Chinese lines have no spaces to stretch: set everything ragged right.
    m += ".ad l\n";
    m += ".SH NAME\nrorazere\\-batch \\- batch picture processing without a window\n";
    m += ".SH SYNOPSIS\n.B rorazere\\-batch\n" + roff(batchSynopsis()) + "\n";
    m += ".SH DESCRIPTION\n" + roff(kDescription) + "\n.PP\n" + roff(kDescriptionEnglish) + "\n";
    m += ".SH OPTIONS\n";
    for (const BatchOption& option : batchOptions()) {
        m += ".TP\n.B " + roff(option.name);
        if (!option.shortName.empty())
            m += "\\fR, \\fB" + roff(option.shortName);
        if (!option.valueName.empty())
            m += " \\fI" + roff(option.valueName) + "\\fR";
        m += "\n" + roff(option.text) + "\n.br\n" + roff(option.textEnglish) + "\n";
    }
    m += ".SH \"SEVERAL MACHINES\"\n" + roff(kShardsText) + "\n.PP\n.EX\n" +
         roff(
             "parallel rorazere-batch --quiet --settings shop.sz --output /srv/out "
             "--recursive --skip-existing --shard {}/8 /srv/in ::: 1 2 3 4 5 6 7 8") +
         "\n.EE\n";
    m += ".SH \"EXIT STATUS\"\n";
    for (const ExitCodeText& exit : batchExitCodes())
        m += ".TP\n.B " + std::to_string(exit.code) + "\n" + roff(exit.text) + "\n.br\n" +
             roff(exit.textEnglish) + "\n";
    m += ".SH FILES\n.TP\n.I ~/.local/share/VendaroRurero/config.dat\n" +
         roff(
             "当前处理设置（未指定 --settings 时使用） / the current settings, used without "
             "--settings") +
         "\n";
    return m;
}

std::string batchBashCompletion() {
    std::string words, files, folders, numbers;
    auto add = [](std::string& list, std::string_view name) {
        if (!list.empty())
            list += '|';
        list += name;
    };
    for (const BatchOption& option : batchOptions()) {
        words += (words.empty() ? "" : " ") + std::string(option.name);
        switch (option.value) {
            case OptionValue::File:
                add(files, option.name);
                break;
            case OptionValue::Folder:
                add(folders, option.name);
                break;
            case OptionValue::Number:
            case OptionValue::Shard:
                add(numbers, option.name);
                break;
            case OptionValue::None:
                break;
        }
    }
    std::string s =
        "# bash completion for rorazere-batch; generated from its option table.\n"
        "_rorazere_batch() {\n"
        "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
        "    COMPREPLY=()\n"
        "    case $prev in\n";
    if (!files.empty())
        s += "        " + files +
             ")\n            compopt -o filenames 2>/dev/null\n"
             "            COMPREPLY=($(compgen -f -- \"$cur\")); return ;;\n";
    if (!folders.empty())
        s += "        " + folders +
             ")\n            compopt -o filenames 2>/dev/null\n"
             "            COMPREPLY=($(compgen -d -- \"$cur\")); return ;;\n";
    if (!numbers.empty())
        s += "        " + numbers + ")\n            return ;;\n";
    s += "    esac\n"
         "    if [[ $cur == -* ]]; then\n"
         "        COMPREPLY=($(compgen -W \"" +
         words +
         "\" -- \"$cur\"))\n"
         "        return\n"
         "    fi\n"
         "    compopt -o filenames 2>/dev/null\n"
         "    COMPREPLY=($(compgen -f -- \"$cur\"))\n"
         "}\n"
         "complete -F _rorazere_batch rorazere-batch\n";
    return s;
}

}  // namespace rz
