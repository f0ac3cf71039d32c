/*
 * Turns the argument list of rorazere-batch into a BatchCommand, a help request or an error text,
 * and builds the usage text. Both work from the option table: the usage text lists each row of
 * batchOptions, while parsing looks each dash-argument up with findBatchOption and acts on the
 * row's id in a switch. The checks of which options go together run only after every argument has
 * been read.
 */
#include "cli/command_line.h"

#include <charconv>

#include "cli/option_table.h"

namespace rz {
namespace {

// The whole text must be a decimal number within [low, high].
bool parseNumber(std::string_view text, int low, int high, int& out) {
    // from_chars takes no leading space or '+', and the end check rejects trailing text. So "12x"
    // fails, an out-of-range value sets ec, and "0" for --jobs fails the low bound of 1.
    int n = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size() || n < low || n > high)
        return false;
    out = n;
    return true;
}

// The largest N allowed in --shard K/N. K is then bounded by the N that was read.
constexpr int kMaxShards = 1000000;

}  // namespace

std::string batchUsageText() {
    std::string text = "用法: rorazere-batch " + std::string(batchSynopsis()) + "\n";
    for (const BatchOption& option : batchOptions()) {
        std::string head = "  " + std::string(option.name);
        if (!option.shortName.empty())
            head = "  " + std::string(option.shortName) + ", " + std::string(option.name);
        if (!option.valueName.empty())
            head += " " + std::string(option.valueName);
        // Pads the option column to 20 characters so the texts line up. A longer head gets a
        // single space instead.
        if (head.size() < 20)
            head.resize(20, ' ');
        else
            head += ' ';
        text += head + std::string(option.text) + "\n";
    }
    text += "退出码:";
    bool first = true;
    for (const ExitCodeText& exit : batchExitCodes()) {
        // Gives one line such as " 0 text, 1 text, 2 text", with no comma before the first code.
        text += (first ? " " : ", ") + std::to_string(exit.code) + " " + std::string(exit.text);
        first = false;
    }
    return text + "\n";
}

ParsedCommandLine parseBatchCommandLine(const std::vector<std::string>& args) {
    ParsedCommandLine result;
    BatchCommand cmd;
    bool outputGiven = false;
    // Returns a result with the error set, no command and helpRequested false.
    auto fail = [&](std::string text) {
        result.error = std::move(text);
        return result;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // After "--", every argument is a path, even one that starts with a dash.
        if (a == "--") {
            for (++i; i < args.size(); ++i)
                cmd.paths.push_back(args[i]);
            break;
        }
        // A lone "-" or any word not starting with '-' counts as a path.
        if (a.size() <= 1 || a[0] != '-') {
            cmd.paths.push_back(a);
            continue;
        }
        const BatchOption* option = findBatchOption(a);
        if (option == nullptr)
            return fail("未知的选项: " + a);
        std::string value;
        if (option->value != OptionValue::None) {
            // The value is always the next argument, whatever it looks like. For example,
            // "--output --quiet" makes the output folder "--quiet".
            if (i + 1 >= args.size())
                return fail(a + " 后缺少" + std::string(option->valueNoun));
            value = args[++i];
        }
        switch (option->id) {
            case BatchOptionId::Help:
                // Help returns at once, so later arguments and the checks after the loop are never
                // reached.
                result.helpRequested = true;
                return result;
            case BatchOptionId::Settings:
                cmd.settingsFile = value;
                break;
            case BatchOptionId::Output:
                if (value.empty())
                    return fail("--output 后缺少文件夹");
                cmd.outputFolder = value;
                outputGiven = true;
                break;
            case BatchOptionId::KeepStructure:
                cmd.keepStructure = true;
                break;
            case BatchOptionId::Overwrite:
                cmd.overwrite = true;
                break;
            case BatchOptionId::Recursive:
                cmd.recursive = true;
                break;
            case BatchOptionId::Quiet:
                cmd.quiet = true;
                break;
            case BatchOptionId::Jobs:
                if (!parseNumber(value, 1, 256, cmd.jobs))
                    return fail("--jobs 需要 1 到 256 之间的数字: " + value);
                break;
            case BatchOptionId::Shard: {
                const auto slash = value.find('/');
                int k = 0, n = 0;
                // N is parsed first so that it can bound K. "2/3" gives k=2 and n=3, "3/2" fails
                // because K > N, and "/3" fails on the empty K.
                if (slash == std::string::npos ||
                    !parseNumber(std::string_view(value).substr(slash + 1), 1, kMaxShards, n) ||
                    !parseNumber(std::string_view(value).substr(0, slash), 1, n, k))
                    return fail("--shard 需要 K/N 形式的两个数字（1 ≤ K ≤ N）: " + value);
                cmd.shardIndex = k;
                cmd.shardCount = n;
                break;
            }
            case BatchOptionId::SkipExisting:
                cmd.skipExisting = true;
                break;
            case BatchOptionId::Report:
                if (value.empty())
                    return fail("--report 后缺少报告文件");
                cmd.reportFile = value;
                break;
        }
    }
    // Exactly one way of saving is required: both options together fail, and so does neither.
    if (outputGiven == cmd.overwrite)
        return fail("请在 --output 和 --overwrite 中选择一种保存方式");
    if (cmd.keepStructure && !outputGiven)
        return fail("--keep-structure 只能与 --output 一起使用");
    // Overwriting leaves no earlier result to find.
    if (cmd.skipExisting && !outputGiven)
        return fail("--skip-existing 只能与 --output 一起使用");
    // Missing paths are reported only after the option errors, so an option mistake is what the
    // user sees first.
    if (cmd.paths.empty())
        return fail("请指定要处理的图片或文件夹");
    result.command = std::move(cmd);
    return result;
}

}  // namespace rz
