/*
 * Builds two texts for rorazere-batch from its option tables: a man page in roff and a bash
 * completion script. Every piece of text taken from the tables goes through roff() before it lands
 * in the page; the roff requests themselves are written literally. The completion is made of two
 * shell functions. _rorazere_batch handles the top-level options and hands over to
 * _rorazere_batch_tool once the first word names a tool. No state is kept between calls; each
 * function returns a fresh string.
 */
#include "cli/batch_docs.h"

#include "cli/option_table.h"
#include "cli/tool_commands.h"

namespace rz {
namespace {

// Text set in roff: a backslash is an escape, a '-' must be "\-" to stay a
// hyphen-minus that can be copied into a shell, and a line may not start with
// a control character.
std::string roff(std::string_view text) {
    // Example: the text a-b\c becomes a\-b\ec, since each backslash turns into the \e escape and
    // each '-' into \- while every other byte is copied unchanged, UTF-8 included.
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    // The check runs after the escaping, so a text starting with '-' already begins with a
    // backslash and is left alone. Only a leading '.' or '\'' would be read as a request, so it
    // gets the zero-width \& in front.
    if (!out.empty() && (out[0] == '.' || out[0] == '\''))
        out.insert(0, "\\&");
    return out;
}

// Printed under DESCRIPTION ahead of kDescriptionEnglish, with a .PP between the two, in the same
// way as the tools' pair of texts.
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

constexpr std::string_view kToolsText =
    "每个工具都是 rorazere-batch 的一个子命令，使用与桌面程序的工具窗口相同的处理和检查。"
    "--set NAME=VALUE 按选项名称设置工具的一个选项；没有设置的选项使用工具的默认值（不读取桌面程序"
    "保存的选项，所以脚本在每台电脑上结果相同）。未知的名称或超出范围的值以退出码 2 结束。";

constexpr std::string_view kToolsTextEnglish =
    "Each tool is a subcommand of rorazere-batch, with the same processing and checks as the "
    "tool's window in the desktop program. --set NAME=VALUE sets one of the tool's options by "
    "its name; every option not set has the tool's default (the desktop program's stored "
    "options are not read, so a script gives the same result on every machine). An unknown "
    "name or a value out of range exits with status 2.";

// Hands the tool's three offered switches to toolCommandSynopsis, so the man page and any other
// caller get the same synopsis line.
std::string toolSynopsis(const ToolCommand& tool) {
    return toolCommandSynopsis(tool.name, tool.offersOverwrite, tool.offersList,
                               tool.offersKeepFormat);
}

// The man page's part for one tool: its synopsis, what it does, the options of
// its command line and every name --set takes.
std::string toolManSection(const ToolCommand& tool) {
    // The subsection heading is quoted so that a name with spaces stays one argument. The Chinese
    // and English summaries are kept in one paragraph, split only by a .br line break.
    std::string m = ".SS \"" + roff(tool.name) + "\"\n.B rorazere\\-batch\n" +
                    roff(toolSynopsis(tool)) + "\n.PP\n" + roff(tool.summary) + "\n.br\n" +
                    roff(tool.summaryEnglish) + "\n";
    // Each command-line option becomes a .TP tagged paragraph: the name in bold, and the value
    // name, if it has one, in italics via \fI, switched back by \fR.
    for (const ToolCommandOption& option : toolCommandOptionsOf(tool)) {
        m += ".TP\n.B " + roff(option.name);
        if (!option.valueName.empty())
            m += " \\fI" + roff(option.valueName) + "\\fR";
        m += "\n" + roff(option.text) + "\n";
    }
    m += ".PP\n" + roff("--set 可用的 NAME=VALUE / the NAME=VALUE pairs --set takes:") + "\n";
    // Each --set name is shown in bold as NAME=RANGE, and its text is followed by the default in
    // full-width parentheses.
    for (const ToolOptionDoc& doc : tool.options())
        m += ".TP\n.B " + roff(doc.name + "=" + doc.range) + "\n" +
             roff(doc.meaning + "（默认: " + doc.defaultText + "）") + "\n";
    return m;
}

// One shell word list: the words separated by spaces.
std::string wordList(const std::vector<std::string>& words) {
    // Joins the words with single spaces and nothing before the first: {"a","b"} gives "a b", and
    // an empty vector gives "".
    std::string list;
    for (const std::string& word : words)
        list += (list.empty() ? "" : " ") + word;
    return list;
}

// The completion's part for the tools: what each one takes on its command line
// and after --set, by the tool word.
std::string toolCompletion() {
    // Two case statements are built up side by side. The one keyed by $tool sets the flags and the
    // NAME= choices. The one keyed by tool:name sets the value words, and only options that have
    // words get a branch there. For any other name, words stays empty and no value is offered.
    std::string options = "    case $tool in\n";
    std::string values = "            case $tool:$name in\n";
    for (const ToolCommand& tool : toolCommands()) {
        std::vector<std::string> flags, names;
        for (const ToolCommandOption& option : toolCommandOptionsOf(tool))
            flags.emplace_back(option.name);
        for (const ToolOptionDoc& doc : tool.options()) {
            names.push_back(doc.name + "=");
            if (!doc.words.empty())
                values += "                " + std::string(tool.name) + ":" + doc.name +
                          ") words=\"" + wordList(doc.words) + "\" ;;\n";
        }
        options += "        " + std::string(tool.name) + ")\n            flags=\"" +
                   wordList(flags) + "\"\n            names=\"" + wordList(names) + "\" ;;\n";
    }
    options += "    esac\n";
    values += "            esac\n";
    // In the generated function, after --set a word with no '=' is completed to NAME= with
    // nospace, so typing goes straight on. Otherwise the word is split at its first '='. For a
    // comma list such as NAME=a,b, head becomes "a," and value becomes "b", so only the last item
    // is completed.
    return "_rorazere_batch_tool() {\n"
           "    local tool=$1 cur=$2 prev=$3 flags names\n" +
           options +
           "    case $prev in\n"
           "        --set)\n"
           "            if [[ $cur != *=* ]]; then\n"
           "                compopt -o nospace 2>/dev/null\n"
           "                COMPREPLY=($(compgen -W \"$names\" -- \"$cur\"))\n"
           "                return\n"
           "            fi\n"
           "            local name=${cur%%=*} value=${cur#*=} words= head=\n" +
           values +
           "            # A list of formats: complete its last item.\n"
           "            if [[ $value == *,* ]]; then head=${value%,*},; value=${value##*,}; fi\n"
           "            COMPREPLY=($(compgen -P \"$head\" -W \"$words\" -- \"$value\"))\n"
           "            # Where '=' does not break words, the reply replaces all of NAME=VALUE.\n"
           "            if [[ $COMP_WORDBREAKS != *=* ]]; then\n"
           "                COMPREPLY=(\"${COMPREPLY[@]/#/$name=}\")\n"
           "            fi\n"
           "            return ;;\n"
           "        --output)\n"
           "            compopt -o filenames 2>/dev/null\n"
           "            COMPREPLY=($(compgen -d -- \"$cur\")); return ;;\n"
           "        --jobs)\n"
           "            return ;;\n"
           "    esac\n"
           "    if [[ $cur == -* ]]; then\n"
           "        COMPREPLY=($(compgen -W \"$flags\" -- \"$cur\"))\n"
           "        return\n"
           "    fi\n"
           "    compopt -o filenames 2>/dev/null\n"
           "    COMPREPLY=($(compgen -f -- \"$cur\"))\n"
           "}\n";
}

}  // namespace

// The sections come in the usual man page order: NAME, SYNOPSIS, DESCRIPTION, OPTIONS, TOOLS,
// SEVERAL MACHINES, EXIT STATUS, FILES. The .TH date field is left empty, and the version goes
// into the footer.
std::string batchManPage(std::string_view version) {
    std::string m;
    m += ".TH RORAZERE\\-BATCH 1 \"\" \"rorazere " + roff(version) + "\" \"User Commands\"\n";
    // Chinese lines have no spaces to stretch: set everything ragged right.
    m += ".ad l\n";
    m += ".SH NAME\nrorazere\\-batch \\- batch picture processing without a window\n";
    // Two synopsis forms are given, a settings-file run and a tool run, each starting with the
    // bold command name and split by .br.
    m += ".SH SYNOPSIS\n.B rorazere\\-batch\n" + roff(batchSynopsis()) +
         "\n.br\n.B rorazere\\-batch\n" +
         roff(
             "TOOL [--set NAME=VALUE]... (--output DIR | --overwrite) [--keep-format] [--list] "
             "[--recursive] [--jobs N] [--quiet] SOURCE...") +
         "\n";
    m += ".SH DESCRIPTION\n" + roff(kDescription) + "\n.PP\n" + roff(kDescriptionEnglish) + "\n";
    m += ".SH OPTIONS\n";
    // After the bold long name, an optional short name is added as ", -x": the comma is set in
    // roman by \fR and the short name in bold by \fB.
    for (const BatchOption& option : batchOptions()) {
        m += ".TP\n.B " + roff(option.name);
        if (!option.shortName.empty())
            m += "\\fR, \\fB" + roff(option.shortName);
        if (!option.valueName.empty())
            m += " \\fI" + roff(option.valueName) + "\\fR";
        m += "\n" + roff(option.text) + "\n.br\n" + roff(option.textEnglish) + "\n";
    }
    m += ".SH TOOLS\n" + roff(kToolsText) + "\n.PP\n" + roff(kToolsTextEnglish) + "\n";
    for (const ToolCommand& tool : toolCommands())
        m += toolManSection(tool);
    // The .EX/.EE block keeps the example in a fixed font, and roff() turns its hyphens into \- so
    // that the command pasted into a shell works.
    m += ".SH \"SEVERAL MACHINES\"\n" + roff(kShardsText) + "\n.PP\n.EX\n" +
         roff(
             "parallel rorazere-batch --quiet --settings shop.sz --output /srv/out "
             "--recursive --skip-existing --shard {}/8 /srv/in ::: 1 2 3 4 5 6 7 8") +
         "\n.EE\n";
    m += ".SH \"EXIT STATUS\"\n";
    // Each exit status gets a .TP with its number as the tag and the Chinese and English texts
    // below it.
    for (const ExitCodeText& exit : batchExitCodes())
        m += ".TP\n.B " + std::to_string(exit.code) + "\n" + roff(exit.text) + "\n.br\n" +
             roff(exit.textEnglish) + "\n";
    // The path is written without roff(), so it comes out exactly as given.
    m += ".SH FILES\n.TP\n.I ~/.local/share/VendaroRurero/config.dat\n" +
         roff(
             "当前处理设置（未指定 --settings 时使用） / the current settings, used without "
             "--settings") +
         "\n";
    return m;
}

// Option names are gathered twice. They go space-separated into words, for compgen -W, and
// '|'-joined into files, folders or numbers, which become case patterns chosen by the kind of
// value the option takes.
std::string batchBashCompletion() {
    std::string words, files, folders, numbers;
    // Joining with '|' turns the list straight into a case pattern: for example, names a and b
    // give "a|b" and the branch a|b).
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
            // A shard takes N/M, so like a number it has nothing to complete, and both kinds end
            // up in the same branch that only returns.
            case OptionValue::Shard:
                add(numbers, option.name);
                break;
            case OptionValue::None:
                break;
        }
    }
    std::string tools;
    for (const ToolCommand& tool : toolCommands())
        tools += (tools.empty() ? "" : " ") + std::string(tool.name);
    // The generated function first rebuilds the words so that NAME=VALUE stays in one piece where
    // '=' breaks words. When there are more than two words and words[1] is a tool name, the tool
    // function handles the rest.
    std::string s =
        "# bash completion for rorazere-batch; generated from its option tables.\n" +
        toolCompletion() +
        "_rorazere_batch() {\n"
        "    # The words up to the cursor, with NAME=VALUE in one piece even where\n"
        "    # '=' breaks words.\n"
        "    local i w cur prev\n"
        "    local -a words=()\n"
        "    for ((i = 0; i <= COMP_CWORD; i++)); do\n"
        "        w=${COMP_WORDS[i]}\n"
        "        if ((i > 1)) && [[ $COMP_WORDBREAKS == *=* ]] &&\n"
        "            [[ $w == = || ${words[-1]} == *= && ${COMP_WORDS[i-1]} == = ]]; then\n"
        "            words[-1]+=$w\n"
        "        else\n"
        "            words+=(\"$w\")\n"
        "        fi\n"
        "    done\n"
        "    cur=${words[-1]}\n"
        "    prev=${words[-2]}\n"
        "    COMPREPLY=()\n"
        "    if ((${#words[@]} > 2)); then\n"
        "        case ${words[1]} in\n"
        "            " +
        [&] {
            // The tool names, space-separated in tools, become case alternatives by swapping each
            // space for '|'.
            std::string alternatives = tools;
            for (char& c : alternatives)
                if (c == ' ')
                    c = '|';
            return alternatives;
        }() +
        ")\n"
        "                _rorazere_batch_tool \"${words[1]}\" \"$cur\" \"$prev\"; return ;;\n"
        "        esac\n"
        "    fi\n"
        "    case $prev in\n";
    // A branch is written only when its kind has at least one option, since an empty pattern would
    // produce the line ")" inside the case.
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
    // In the fallback, a word starting with '-' is completed from the option words. Anything else
    // is completed as a file name, and in the first argument position tool names are offered as
    // well.
    s += "    esac\n"
         "    if [[ $cur == -* ]]; then\n"
         "        COMPREPLY=($(compgen -W \"" +
         words +
         "\" -- \"$cur\"))\n"
         "        return\n"
         "    fi\n"
         "    compopt -o filenames 2>/dev/null\n"
         "    # The first word may also name a tool.\n"
         "    if ((${#words[@]} == 2)); then\n"
         "        COMPREPLY=($(compgen -W \"" +
         tools +
         "\" -- \"$cur\"))\n"
         "    fi\n"
         "    COMPREPLY+=($(compgen -f -- \"$cur\"))\n"
         "}\n"
         "complete -F _rorazere_batch rorazere-batch\n";
    return s;
}

}  // namespace rz
