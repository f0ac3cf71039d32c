/*
 * Parses the words after a tool's name into a ToolCommandLine, a help request, or an error text,
 * and builds that tool's synopsis. Parsing is one left-to-right pass. Value options take the next
 * word, "--" ends option parsing, and --overwrite, --keep-format and --list are refused at once
 * when the tool lacks them. Rules that relate several options (output versus overwrite, list
 * versus recursive, at least one source) are checked only after the whole pass. kToolOptions is
 * the shared row list that per-tool help filters.
 */
#include "cli/tool_command_line.h"

#include <array>
#include <charconv>

namespace rz {
namespace {

// Help rows for every tool option; per-tool help drops --overwrite, --list and --keep-format for
// tools that lack them.
constexpr std::array kToolOptions{
    ToolCommandOption{"--set", "NAME=VALUE",
                      "设置工具的一个选项（见下表）；未设置的选项使用默认值"},
    ToolCommandOption{"--output", "DIR", "处理后保存到该文件夹（按原文件夹结构保存）"},
    ToolCommandOption{"--overwrite", "", "直接覆盖原图（只有提供该方式的工具可用）"},
    ToolCommandOption{"--keep-format", "",
                      "图片格式保持不变：每张图片按原来的格式和扩展名保存，不使用 JPG/PNG "
                      "格式选项（只有提供该选项的工具可用）"},
    ToolCommandOption{
        "--list", "",
        "SOURCE 是图片文件，按给出的顺序组成一个图片列表（只有提供图片列表的工具可用）"},
    ToolCommandOption{"--recursive", "", "同时处理所有子文件夹里的图片"},
    ToolCommandOption{"--jobs", "N", "同时处理的图片数（默认：处理器核数）"},
    ToolCommandOption{"--quiet", "", "不显示每张图片的进度"},
    ToolCommandOption{"--help", "", "显示本帮助"},
};

// Accepts only a whole decimal word in 1..256: "8" passes, "8x" fails the end check, "0" and "300"
// fail the range, and from_chars refuses a leading '+' or space. `out` is left untouched on
// failure.
bool parseJobs(std::string_view text, int& out) {
    int n = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size() || n < 1 || n > 256)
        return false;
    out = n;
    return true;
}

}  // namespace

std::span<const ToolCommandOption> toolCommandOptions() {
    return kToolOptions;
}

// Example: tool "png" with only overwrite offered gives "png [--set NAME=VALUE]... (--output DIR |
// --overwrite) [--recursive] [--jobs N] [--quiet] SOURCE...".
std::string toolCommandSynopsis(std::string_view tool, bool offersOverwrite, bool offersList,
                                bool offersKeepFormat) {
    return std::string(tool) + " [--set NAME=VALUE]... " +
           (offersOverwrite ? "(--output DIR | --overwrite)" : "--output DIR") +
           (offersKeepFormat ? " [--keep-format]" : "") + (offersList ? " [--list]" : "") +
           " [--recursive] [--jobs N] [--quiet] SOURCE...";
}

ParsedToolCommandLine parseToolCommandLine(std::string_view tool, bool offersOverwrite,
                                           const std::vector<std::string>& args, bool offersList,
                                           bool offersKeepFormat) {
    ParsedToolCommandLine result;
    ToolCommandLine cmd;
    cmd.tool = std::string(tool);
    bool outputGiven = false;
    // Stores the text and returns a copy of result with no command set, so callers see either the
    // error or a command, never both.
    auto fail = [&](std::string text) {
        result.error = std::move(text);
        return result;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Every word after "--" is a source, even one that starts with '-'.
        if (a == "--") {
            cmd.sources.insert(cmd.sources.end(), args.begin() + static_cast<long>(i) + 1,
                               args.end());
            break;
        }
        // A lone "-" and any word not starting with '-' count as sources, so sources and options
        // may be mixed in any order.
        if (a.size() <= 1 || a[0] != '-') {
            cmd.sources.push_back(a);
            continue;
        }
        // Help ends parsing at once and later words are not checked, but an error in an earlier
        // word has already returned.
        if (a == "--help" || a == "-h") {
            result.helpRequested = true;
            return result;
        }
        // Advances i past the value so it is never read as an option; at the last word it yields
        // nullopt.
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size())
                return std::nullopt;
            return args[++i];
        };
        if (a == "--set") {
            auto v = value();
            if (!v)
                return fail("--set 后缺少 NAME=VALUE");
            // Kept raw and in order, may repeat; the tool's option table checks NAME and VALUE
            // later.
            cmd.assignments.push_back(*v);
        } else if (a == "--output") {
            auto v = value();
            // An empty value is refused because an empty outputFolder means no folder was given. A
            // repeated --output keeps the last value.
            if (!v || v->empty())
                return fail("--output 后缺少文件夹");
            cmd.outputFolder = *v;
            outputGiven = true;
        } else if (a == "--overwrite") {
            if (!offersOverwrite)
                return fail("工具 " + cmd.tool + " 不能直接覆盖原图，请使用 --output");
            cmd.overwrite = true;
        } else if (a == "--keep-format") {
            if (!offersKeepFormat)
                return fail("工具 " + cmd.tool + " 没有 --keep-format 选项");
            cmd.keepFormat = true;
        } else if (a == "--list") {
            if (!offersList)
                return fail("工具 " + cmd.tool + " 没有图片列表模式，SOURCE 请给出文件夹");
            cmd.list = true;
        } else if (a == "--recursive") {
            cmd.recursive = true;
        } else if (a == "--quiet") {
            cmd.quiet = true;
        } else if (a == "--jobs") {
            auto v = value();
            if (!v)
                return fail("--jobs 后缺少数字");
            if (!parseJobs(*v, cmd.jobs))
                return fail("--jobs 需要 1 到 256 之间的数字: " + *v);
        } else {
            return fail("未知的选项: " + a);
        }
    }
    // Exactly one of the two must be given: neither (false == false) and both (true == true) fail
    // alike.
    if (offersOverwrite && outputGiven == cmd.overwrite)
        return fail("请在 --output 和 --overwrite 中选择一种保存方式");
    // --overwrite was already refused in the loop for such a tool, so only the missing --output is
    // left to check here.
    if (!offersOverwrite && !outputGiven)
        return fail("请用 --output 指定保存处理后图片的文件夹");
    if (cmd.list && cmd.recursive)
        return fail("--list 与 --recursive 不能同时使用");
    // The message names pictures in list mode and folders otherwise.
    if (cmd.sources.empty())
        return fail(cmd.list ? "请指定要处理的图片" : "请指定要处理的文件夹");
    result.command = std::move(cmd);
    return result;
}

}  // namespace rz
